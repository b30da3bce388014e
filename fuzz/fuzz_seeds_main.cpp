// Writes the seed corpus of every fuzz target into one directory each
// under the directory given: the files of the sample installation that the
// fixture builder lays out (each target starts from every file, behind the
// few leading bytes it takes its settings from), the run-length packing of
// them, the prompt texts of the pass's screen table and experience-rating
// files.
//
//   fuzz_seeds <corpus directory>
//
// (A compressed revision disk is laid beside the installation too.)
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "fixtures/experience_rating_fixture.hpp"
#include "fixtures/revision_disk_fixture.hpp"
#include "fixtures/run_length_fixture.hpp"
#include "fixtures/sample_installation.hpp"
#include "glrate/prompt_field_table.hpp"
#include "glrate/rater_shared_block.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each target and the leading bytes its input starts with (none for most).
struct Target {
  const char* name;
  std::vector<Bytes> prefixes;
};

const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = {
      {"policy_work_file_fuzz", {{0}, {1}}},
      {"region_file_fuzz", {{}}},
      {"parameter_file_fuzz", {{}}},
      {"work_file_fuzz", {{}}},
      {"revision_record_fuzz", {{}}},
      {"multiplier_index_fuzz", {{}}},
      {"multiplier_definitions_fuzz", {{}}},
      {"rate_table_file_fuzz", {{7, 0}, {7, 1}, {7, 2}}},
      {"factor_file_fuzz", {{0, 32, 32, 32, 32, 32, 32, 32, 32}, {1, 'N', 'Y', 0, 0, 0, 0, 0, 0}}},
      {"index_table_file_fuzz",
       {{0, 32, 32, 32, 32, 32, 32, 32, 32}, {1, 'N', 'Y', 0, 0, 0, 0, 0, 0}}},
      {"code_factor_file_fuzz", {{}}},
      {"limit_list_file_fuzz", {{}}},
      {"rate_reduction_file_fuzz", {{}}},
      {"territory_file_fuzz", {{}}},
      {"ny_rating_rows_file_fuzz", {{}}},
      {"class_group_file_fuzz", {{3, 12, 1, 0, 7}, {9, 30, 2, 20, 7}}},
      {"classification_fuzz", {{0x00, 0x94, 0x22, 0x47}}},  // 41620.0 as a single
      {"run_length_fuzz", {{}}},
      {"archive_extractor_fuzz", {{}}},
      {"release_stamp_fuzz", {{}}},
      {"revision_status_fuzz", {{}}},
      {"login_lookup_fuzz", {{}}},
      {"revision_disk_fuzz", {{0}, {1}}},  // a plain disk's ID, a compressed one's CID
  };
  return targets;
}

void WriteSeed(const fs::path& dir, const std::string& name, const Bytes& prefix,
               const Bytes& body) {
  Bytes seed = prefix;
  seed.insert(seed.end(), body.begin(), body.end());
  zq::platform::ReplaceFile(dir / name, seed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds <corpus directory>\n";
    return 2;
  }
  const fs::path out = argv[1];
  zq::platform::TempDir scratch;
  // The New York quote alone: the other quotes' files are more of the same
  // formats, and would only make every corpus longer to run.
  zq::fixtures::BuildSampleInstallation(scratch.path(), zq::fixtures::NewYorkOnlyOptions());
  // A compressed revision disk: its archive (a stub in front) is the
  // extractor's seed, holding the members the target asks for.
  zq::fixtures::CompressedDisk disk;
  disk.revisions = {
      zq::fixtures::DiskRevision("NY", 1, "GL0194", "General Liability", {"ZQRATE.DAT"})};
  disk.archives = {{"GL0194.NY",
                    {{"ZQRATE.DAT", zq::fixtures::FileBytes("ZQRATE.DAT")},
                     {"CID", zq::fixtures::FileBytes("CID")}},
                    true}};
  fs::create_directories(scratch.path() / "DISK");
  zq::fixtures::WriteCompressedDisk(scratch.path() / "DISK", disk);
  std::vector<std::pair<std::string, Bytes>> files;
  for (const auto& entry : fs::recursive_directory_iterator(scratch.path())) {
    if (!entry.is_regular_file()) continue;
    files.emplace_back(entry.path().filename().string(), zq::platform::ReadWholeFile(entry.path()));
  }
  for (const Target& target : Targets()) {
    const fs::path dir = out / target.name;
    fs::create_directories(dir);
    int p = 0;
    for (const Bytes& prefix : target.prefixes) {
      for (const auto& [name, bytes] : files) {
        const bool packed = std::string(target.name) == "run_length_fuzz";
        WriteSeed(dir, std::to_string(p) + "-" + name, prefix,
                  packed ? zq::fixtures::EncodeRunLength(bytes) : bytes);
      }
      ++p;
    }
  }
  // Experience-rating bases and generations from the fixture builder: the
  // base's length in records, the base, the generation.
  const fs::path experience = out / "experience_rating_fuzz";
  fs::create_directories(experience);
  using zq::fixtures::ExperienceEntry;
  const std::vector<ExperienceEntry> base = {{"NY01", "KEPT0001", "SECOND0001", "OLD1"},
                                             {"NY02", "KEPT0002", "SECOND0002", "OLD2"},
                                             {"TX01", "KEPT0003", "SECOND0003", "OLD3"}};
  const std::vector<ExperienceEntry> generation = {{"NY02", "NEWKEPT2", "SECOND0002", "NEW2"},
                                                   {"CA01", "KEPT0004", "SECOND0004", "NEW4"},
                                                   {"CW01", "KEPT0005", "SECOND0005", "NEW5"}};
  const auto experienceSeed = [&](const std::string& name, const std::vector<ExperienceEntry>& b,
                                  const std::vector<ExperienceEntry>& g, bool indexed) {
    const Bytes baseBytes = zq::fixtures::ExperienceFileBytes(b, indexed);
    const std::size_t records = baseBytes.size() / 38;
    WriteSeed(experience, name,
              {static_cast<std::uint8_t>(records & 0xFF), static_cast<std::uint8_t>(records >> 8)},
              baseBytes);
    const Bytes generationBytes = zq::fixtures::ExperienceFileBytes(g, indexed);
    Bytes seed = zq::platform::ReadWholeFile(experience / name);
    seed.insert(seed.end(), generationBytes.begin(), generationBytes.end());
    zq::platform::ReplaceFile(experience / name, seed);
  };
  experienceSeed("merge", base, generation, true);
  experienceSeed("unindexed", generation, base, false);
  experienceSeed("same", base, base, true);
  experienceSeed("empty-base", {}, generation, true);
  const Bytes first = zq::fixtures::ExperienceFileBytes(generation);
  WriteSeed(experience, "no-base", {0xFF, 0xFF}, first);

  // Each record of the sample policy on its own, behind the settings byte.
  const fs::path singleModule = out / "single_module_policy_fuzz";
  fs::create_directories(singleModule);
  const Bytes policy = zq::fixtures::SamplePolicyBytes();
  for (std::size_t at = 0; at + 640 <= policy.size(); at += 640) {
    const Bytes record(policy.begin() + static_cast<std::ptrdiff_t>(at),
                       policy.begin() + static_cast<std::ptrdiff_t>(at + 640));
    for (const std::uint8_t settings : {0x10, 0x33}) {
      WriteSeed(singleModule, std::to_string(at / 640) + "-" + std::to_string(settings), {settings},
                record);
    }
  }

  const fs::path prompts = out / "prompt_text_fuzz";
  fs::create_directories(prompts);
  zq::glrate::RaterSharedBlock block;
  const zq::common::PromptTable table = zq::glrate::MakeScreenPromptTable(block);
  for (int slot = 0; slot < table.SlotCount(); ++slot) {
    const std::string& text = table.Text(slot);
    if (text.empty()) continue;
    WriteSeed(prompts, "slot-" + std::to_string(slot), {5, 10, 1}, Bytes(text.begin(), text.end()));
  }
  // Texts of the kinds the tables hold, for the escapes they do not use.
  const char* const kTexts[] = {"\\S \\1\\G\\0 Variable \\J \\1F2\\0 \\@2301\\.",
                                "\\3Red\\5\\^Up\\ Down\\a\\z\\@0101\\@2580end", "\\"};
  int n = 0;
  for (const char* text : kTexts) {
    const std::string_view t(text);
    WriteSeed(prompts, "text-" + std::to_string(n++), {25, 79, 80}, Bytes(t.begin(), t.end()));
  }
  return 0;
}
