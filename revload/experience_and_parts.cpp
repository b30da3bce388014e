// The loader's use of the experience-rating update and of the join of
// multi-part files (revload/experience_rating.*, revload/consolidation.*).
#include "revload/consolidation.hpp"
#include "revload/experience_rating.hpp"
#include "revload/revision_loader.hpp"

namespace zq::revload {

// Built anew for each call, so it reflects the prefixes and network kind of that moment. The
// target is appended to the program prefix as it stands, with no separator added.
LoadContext RevisionLoader::Context(const std::string& target) const {
  return {prefixes_[0] + target, prefixes_[2], work_.networkKind()};
}

// The callbacks hold this loader's address, so the result must not outlive it.
LoadOutput RevisionLoader::Output() {
  LoadOutput output;
  output.header = [this](std::string_view title) { ShowHeader(std::string(title)); };
  output.line = [this](int colour, std::string_view text) {
    // A negative colour means no change: the line is written in the current colour.
    if (colour >= 0) {
      SayIn(colour, std::string(text));
    } else {
      Say(std::string(text));
    }
  };
  output.colour = [this](int colour) { SetColour(colour); };
  return output;
}

void RevisionLoader::UpdateExperience(const std::string& generationName,
                                      const std::string& target) {
  UpdateExperienceFile(generationName, Context(target), Output());
}

void RevisionLoader::Consolidate(const formats::RevisionRecord& record, std::int64_t entryRecord,
                                 const std::string& target) {
  // The join gets its own copy, so the caller's record stays as it was.
  formats::RevisionRecord disk = record;
  ConsolidateRevisionFile(Context(target), entryRecord, disk, consolidationSlot_, Output());
  // The slot serves one join; clearing it keeps it from reaching the next.
  consolidationSlot_ = 0;
}

}  // namespace zq::revload
