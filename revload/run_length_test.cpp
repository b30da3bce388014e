/*
 * Runs packed streams through ExpandRunLengthFile and compares the status and the target's bytes
 * with what the packets stand for. The fixture maps drive C to a temporary directory, so the DOS
 * names given to the expander and the host paths of the file helpers reach the same files.
 * Expected bytes are written by hand, generated beside the packed stream, or are the plain data
 * that the fixture encoder packed. Cut streams and failed calls are also tried against an existing
 * target, which must keep its old bytes, and a directory listing shows whether an extra file
 * stayed behind.
 */
#include "revload/run_length.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <fstream>

#include "fixtures/run_length_fixture.hpp"
#include "platform/dos_path.hpp"
#include "platform/file_fault_testing.hpp"
#include "platform/temp_dir.hpp"

namespace zq::revload {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class RunLengthTest : public ::testing::Test {
 protected:
  // The directory is new for each test, so the mapping is made again each time. With the root of C
  // current, a bare name such as TARGET resolves into dir_.
  void SetUp() override {
    platform::Drives().MapDrive('C', dir_.path());
    platform::Drives().SetCurrentDrive('C');
    platform::Drives().ChangeDirectory("C:\\");
  }
  void Write(const char* name, const Bytes& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the expander opens it.
    std::ofstream(dir_.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened reads as empty, so an empty result alone does not show that the
  // file exists.
  Bytes Read(const char* name) {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Sorted because directory iteration has no fixed order and the tests compare whole lists.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  platform::TempDir dir_;
};

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST_F(RunLengthTest, EachRunKindExpands) {
  struct Case {
    Bytes stream;
    Bytes expanded;
  };
  // 83h has the high bit and a count of 3, so A is written three times; 02h then copies B and C.
  // FFh is the longest repeat, 127 bytes.
  const Case cases[] = {
      {{0x83, 'A', 0x02, 'B', 'C'}, Text("AAABC")},
      {{}, {}},
      {{0x01, 'x'}, Text("x")},
      {{0x81, 'y'}, Text("y")},
      {{0xFF, 0}, Bytes(127, 0)},
      // A count of 0 is an empty packet; a repeat packet's byte is still
      // its own.
      {{0x00}, {}},
      {{0x00, 0x81, 'x'}, Text("x")},
      {{0x80, 0x02, 0x02, 'a', 'b'}, Text("ab")},
      {{0x83, 'A', 0x80, 'B'}, Text("AAA")},
      {[] {
         // The longest literal. Its data runs from 100 to 226, so it holds bytes from 80h up,
         // which must be copied and not taken as control bytes.
         Bytes literal{0x7F};
         for (int i = 0; i < 127; ++i) literal.push_back(static_cast<std::uint8_t>(i + 100));
         return literal;
       }(),
       [] {
         Bytes out;
         for (int i = 0; i < 127; ++i) out.push_back(static_cast<std::uint8_t>(i + 100));
         return out;
       }()},
  };
  for (const Case& c : cases) {
    Write("TKELVC.DAT", c.stream);
    ASSERT_EQ(ExpandRunLengthFile("TKELVC.DAT", "TKELVD.DAT"), expand_status::kExpanded);
    EXPECT_EQ(Read("TKELVD.DAT"), c.expanded);
  }
}

TEST_F(RunLengthTest, EveryPacketKindAnywhereInALongStream) {
  // Packets of every length of both kinds and empty ones, in a varying
  // order, over more than the expander's blocks: each is expanded wherever
  // it falls, whole or across a block's end.
  Bytes stream;
  Bytes expanded;
  // A fixed start gives the same stream on each run. Count, kind and byte use separate bits of
  // state: 16 to 22, 24 to 31 and 8 to 15.
  std::uint32_t state = 12345;
  while (stream.size() < 600000) {
    state = state * 1103515245u + 12345u;
    const std::size_t count = (state >> 16) % 128;
    const auto byte = static_cast<std::uint8_t>(state >> 8);
    switch ((state >> 24) % 3) {
      case 0:  // literal (00h: empty)
        stream.push_back(static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
          stream.push_back(static_cast<std::uint8_t>(byte + i));
          expanded.push_back(static_cast<std::uint8_t>(byte + i));
        }
        break;
      case 1:  // repeat (80h and its byte: empty)
        stream.push_back(static_cast<std::uint8_t>(0x80 | count));
        stream.push_back(byte);
        expanded.insert(expanded.end(), count, byte);
        break;
      default:  // an empty packet of each kind
        stream.insert(stream.end(), {0x00, 0x80, byte});
        break;
    }
  }
  Write("LONG", stream);
  ASSERT_EQ(ExpandRunLengthFile("LONG", "OUT"), expand_status::kExpanded);
  EXPECT_EQ(Read("OUT"), expanded);
  // The same stream ending in a packet cut short is damaged: a repeat
  // without its byte, a literal without all of its bytes.
  for (const Bytes& tail : {Bytes{0x81}, Bytes{0x05, 'a', 'b'}}) {
    // The stream ends at a packet's end, so the tail's first byte is read as a control byte: 81h
    // needs 2 bytes and has 1, 05h needs 6 and has 3.
    Bytes cut = stream;
    cut.insert(cut.end(), tail.begin(), tail.end());
    Write("CUT", cut);
    EXPECT_EQ(ExpandRunLengthFile("CUT", "OUT2"), expand_status::kDamaged);
  }
}

TEST_F(RunLengthTest, RoundTripAcrossBufferBoundaries) {
  // Well past the expander's read and write blocks, with packets of both
  // kinds falling across their ends.
  Bytes data;
  // One thousand in three is a run of 7s, longer than one packet can hold. In the others
  // neighbours differ by 4 or 5, so they offer no repeats.
  for (int i = 0; i < 2600000; ++i) {
    data.push_back(static_cast<std::uint8_t>((i / 1000) % 3 == 0 ? 7 : (i * 37) >> 3));
  }
  Write("SOURCE", fixtures::EncodeRunLength(data));
  // The blanks behind the name are trimmed, so the file made is TARGET.
  ASSERT_EQ(ExpandRunLengthFile("SOURCE", "TARGET  "), expand_status::kExpanded);
  EXPECT_EQ(Read("TARGET"), data);
}

TEST_F(RunLengthTest, AStreamCutAtEveryLengthFailsUnlessAtAPacketEnd) {
  Bytes data = Text("HEADER");
  data.insert(data.end(), 200, 'Z');
  data.insert(data.end(), {'a', 'b', 'a', 'b'});
  data.insert(data.end(), 5, '-');
  const Bytes stream = fixtures::EncodeRunLength(data);
  // The packet ends, and what the stream expands to up to each.
  std::vector<std::size_t> ends = {0};
  // Runs parallel to ends: upTo[i] is the expansion of the first ends[i] bytes. The first entry is
  // the empty stream, which is a valid one.
  std::vector<Bytes> upTo = {{}};
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = stream[at] & 0x7F;
    Bytes out = upTo.back();
    if (stream[at] & 0x80) {
      out.insert(out.end(), n, stream[at + 1]);
      at += 2;
    } else {
      out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + 1),
                 stream.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
      at += 1 + n;
    }
    ends.push_back(at);
    upTo.push_back(out);
  }
  // Checks this walk over the packets before its results serve as expected values.
  ASSERT_EQ(upTo.back(), data);
  for (std::size_t length = 0; length <= stream.size(); ++length) {
    Write("CUT", Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length)));
    // Written again for each length, since a successful expansion has replaced it.
    Write("TARGET", Text("earlier target"));
    const auto end = std::find(ends.begin(), ends.end(), length);
    const int status = ExpandRunLengthFile("CUT", "TARGET");
    if (end != ends.end()) {
      EXPECT_EQ(status, expand_status::kExpanded) << length;
      EXPECT_EQ(Read("TARGET"), upTo[static_cast<std::size_t>(end - ends.begin())]) << length;
    } else {
      EXPECT_EQ(status, expand_status::kDamaged) << length;
      EXPECT_EQ(Read("TARGET"), Text("earlier target")) << length;
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"CUT", "TARGET"})) << length;
  }
}

TEST_F(RunLengthTest, FailuresLeaveNoPartialTarget) {
  // The second stream has a whole literal before its cut repeat, so bytes were already expanded
  // when the damage is found, and still no target may appear.
  for (const Bytes& damaged :
       {Bytes{0x05, 'A'}, Bytes{0x02, 'A', 'B', 0x83}, Bytes{0x85}, Bytes{0x00, 0x80}}) {
    Write("BAD", damaged);
    EXPECT_EQ(ExpandRunLengthFile("BAD", "NEW"), expand_status::kDamaged);
    EXPECT_FALSE(fs::exists(dir_.path() / "NEW"));
  }
  Write("TARGET", Text("kept"));
  EXPECT_EQ(ExpandRunLengthFile("MISSING", "TARGET"), expand_status::kSourceNotOpened);
  EXPECT_EQ(Read("TARGET"), Text("kept"));
  Write("GOOD", {0x83, 'A'});
  EXPECT_EQ(ExpandRunLengthFile("GOOD", "NODIR\\TARGET"), expand_status::kTargetNotCreated);
  // Names may have 63 characters, so 64 is refused. The source is checked first, and each bad name
  // gives the status of its own side.
  EXPECT_EQ(ExpandRunLengthFile("GOOD", std::string(64, 'T')), expand_status::kTargetNotCreated);
  EXPECT_EQ(ExpandRunLengthFile(std::string(64, 'G'), "TARGET"), expand_status::kSourceNotOpened);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"BAD", "GOOD", "TARGET"}));
}

TEST_F(RunLengthTest, EveryFailedCallKeepsTheOldTargetWithItsMode) {
  // Longer than the expander's output buffer, so that it writes more than once.
  Bytes expanded;
  // 20000 runs of 127 are 2540000 bytes, more than four output blocks. Neighbouring runs have
  // different values.
  for (int i = 0; i < 20000; ++i)
    expanded.insert(expanded.end(), 127, static_cast<std::uint8_t>(i));
  const Bytes packed = fixtures::EncodeRunLength(expanded);
  // The first function puts both files back, since a run may have replaced the target. The second
  // accepts a failure status exactly when a fault was injected.
  platform::SweepFileFaults(
      [&] {
        Write("PACKED", packed);
        Write("TARGET", Text("kept"));
        ASSERT_EQ(::chmod((dir_.path() / "TARGET").c_str(), 0640), 0);
      },
      [&](bool faulted) {
        EXPECT_EQ(ExpandRunLengthFile("PACKED", "TARGET") != expand_status::kExpanded, faulted);
      },
      [&](const platform::FileFault&) {
        EXPECT_EQ(Read("TARGET"), Text("kept"));
        EXPECT_EQ(Entries(), (std::vector<std::string>{"PACKED", "TARGET"}));
      });
  // Without a fault the expansion takes the old target's mode and attributes.
  const bool marked =
      ::setxattr((dir_.path() / "TARGET").c_str(), "user.office.mark", "x", 1, 0) == 0;
  ASSERT_EQ(ExpandRunLengthFile("PACKED", "TARGET"), expand_status::kExpanded);
  EXPECT_EQ(Read("TARGET"), expanded);
  struct stat st {};
  ASSERT_EQ(::stat((dir_.path() / "TARGET").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Setting the attribute may fail on some file systems, so it is checked only where it was set.
  // With no buffer getxattr returns the value's size, 1 here.
  if (marked) {
    EXPECT_EQ(::getxattr((dir_.path() / "TARGET").c_str(), "user.office.mark", nullptr, 0), 1);
  }
}

}  // namespace
}  // namespace zq::revload
