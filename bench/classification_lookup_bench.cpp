// The classification lookup on a large classification file (15000 classes,
// a third with two continuation records and a third with one): the lookups
// of a full policy (206 lines) and of every class, against one sequential
// read of the whole file; the best of three runs of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "fixtures/classification_fixture.hpp"
#include "formats/classification_file.hpp"
#include "glrate/classification_lookup.hpp"
#include "platform/record_file.hpp"
#include "platform/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

constexpr int kClasses = 15000;
constexpr float kFirstCode = 10000.0f;

}  // namespace

int main() {
  zq::platform::TempDir dir;
  const auto path = dir.path() / "CLASS.TBL";
  std::vector<zq::fixtures::ClassSpec> classes;
  classes.reserve(kClasses);
  for (int i = 0; i < kClasses; ++i) {
    const std::size_t length = i % 3 == 0 ? 250 : i % 3 == 1 ? 150 : 60;
    classes.push_back(zq::fixtures::MakeClass(
        kFirstCode + static_cast<float>(i), 1, static_cast<std::int16_t>(i % 1000),
        std::string(length, static_cast<char>('A' + i % 26))));
  }
  zq::fixtures::WriteClassificationFile(path, classes);
  const zq::formats::ClassificationFile file = zq::formats::ClassificationFile::Open(path);

  double policyBest = 1e9;
  double everyBest = 1e9;
  double readBest = 1e9;
  int found = 0;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    for (int line = 0; line < 206; ++line) {
      found +=
          zq::glrate::FindClassRecord(file, kFirstCode + static_cast<float>(line * 71)).classFound;
    }
    policyBest = std::min(policyBest, Seconds(start));

    start = Clock::now();
    for (int i = 0; i < kClasses; ++i) {
      found += zq::glrate::FindClassRecord(file, kFirstCode + static_cast<float>(i)).classFound;
    }
    everyBest = std::min(everyBest, Seconds(start));

    start = Clock::now();
    const zq::platform::RecordFile raw = zq::platform::RecordFile::Open(
        path, zq::formats::kClassificationRecordSize, zq::platform::OpenMode::kReadOnly);
    std::vector<std::uint8_t> record(zq::formats::kClassificationRecordSize);
    unsigned sum = 0;
    for (std::int64_t r = 1; r <= raw.RecordCount(); ++r) {
      raw.Get(r, record);
      sum += record[2];
    }
    readBest = std::min(readBest, Seconds(start));
    if (sum == 1) std::puts("");
  }
  std::printf("%d classes in %d records (%d found)\n", kClasses, file.LastRecord(), found);
  std::printf(
      "206 lookups (a full policy) %.4f s, one sequential read of the file %.4f s, ratio %.3f\n",
      policyBest, readBest, policyBest / readBest);
  std::printf("%d lookups (every class) %.4f s, ratio to one sequential read %.2f\n", kClasses,
              everyBest, everyBest / readBest);
  return 0;
}
