/*
 * Checks slot search, the mark in memory and in encoded bytes, and the part count and names, using
 * revision records built with a few named slots.
 */
#include "formats/consolidation_mark.hpp"

#include <gtest/gtest.h>

namespace zq::formats {
namespace {

RevisionRecord WithNames(std::initializer_list<std::pair<int, const char*>> names) {
  RevisionRecord r;
  r.stateCode = "NY";
  r.revisionId = "GL0194";
  r.description = std::string(36, ' ');
  // Every slot is set first, so those not listed hold an empty name.
  for (int i = 1; i <= 16; ++i) r.SetFileName(i, "");
  for (const auto& [slot, name] : names) r.SetFileName(slot, name);
  return r;
}

TEST(ConsolidationMark, SlotMarkAndEncodedBytes) {
  RevisionRecord disk = WithNames({{1, "GLRATES.DAT"}, {4, "RATE13.OOM"}, {5, "RATES.BIG"}});
  EXPECT_EQ(ConsolidationSlot(disk), 4);
  // "ROOMS.DAT" contains OOM but without the dot before it, so it is no part file.
  EXPECT_EQ(ConsolidationSlot(WithNames({{2, "ROOMS.DAT"}})), 0);
  EXPECT_FALSE(IsConsolidatedEntry(disk));
  MarkConsolidated(disk, 4);
  EXPECT_TRUE(IsConsolidatedEntry(disk));
  // Slot 4 of the file list is bytes 83-94 of the record.
  const auto bytes = disk.Encode();
  // The file list starts at offset 46 with 12 bytes a slot, so slot 4 is at 46 + 3 * 12 = 82.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 46 + 36), 12), "LOADED      ");
  EXPECT_TRUE(IsConsolidatedEntry(RevisionRecord::Decode(bytes)));
  // A file merely named so is not the mark.
  EXPECT_FALSE(IsConsolidatedEntry(WithNames({{4, "LOADED.DAT"}})));
}

TEST(ConsolidationMark, PartsAndTheirCount) {
  EXPECT_EQ(ConsolidationPartCount("RATE13.OOM  "), 3);
  EXPECT_EQ(ConsolidationPartCount("RATE19.OOM"), 9);
  EXPECT_EQ(ConsolidationPartCount("RATE10.OOM"), 0);
  EXPECT_EQ(ConsolidationPartCount("RATE1X.OOM"), 0);
  // Only five characters long, so there is no sixth to read.
  EXPECT_EQ(ConsolidationPartCount("R.OOM"), 0);
  EXPECT_EQ(ConsolidationPartName("RATE13.OOM  ", 1), "RATE13.OOM");
  EXPECT_EQ(ConsolidationPartName("RATE13.OOM  ", 2), "RATE23.OOM");
  EXPECT_EQ(ConsolidationPartName("RATEX3.OOM", 3), "RATE33.OOM");
}

}  // namespace
}  // namespace zq::formats
