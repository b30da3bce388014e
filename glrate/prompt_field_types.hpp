// The prompt and field table as the shared block carries it: the member
// and list ids of its columns 0 and 1, the choice lists and the slots. The
// ids are stored in the handed-over block and must not change. What builds
// and reads the table is in glrate/prompt_field_table.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "glrate/build_settings.hpp"

namespace zq::glrate {

// Answer fields (column 0). Stored in the block: never renumber.
enum PromptMember : std::int16_t {
  kMemberNone = 0,
  kMemberLimitFactorValue0 = 1,  // limitFactorValues(0), also classKey in a lookup
  kMemberLimitFactorValue1 = 2,
  kMemberLimitFactorValue2 = 3,
  kMemberLimitFactorValue3 = 4,
  kMemberLimitFactorValue4 = 5,
  kMemberLimitFactorValue5 = 6,
  kMemberMemoText = 7,
  kMemberHeaderReal27 = 8,  // the final premium modifier
  kMemberHeaderInt21 = 9,   // policyType
  kMemberHeaderInt22 = 10,
  kMemberHeaderInt23 = 11,
  kMemberHeaderInt30 = 12,
  kMemberHeaderInt40 = 13,  // surchargeAnswer
  kMemberHeaderInt41 = 14,
  kMemberPackageRow0 = 15,  // package rows 0, 3, 6, 9, column 0
  kMemberPackageRow3 = 16,
  kMemberPackageRow6 = 17,
  kMemberPackageRow9 = 18,
  kMemberLouisianaAnswer = 19,
};

// Choice lists (column 1). Stored in the block: never renumber.
enum PromptList : std::int16_t {
  kListNone = 0,
  kListSublineNames = 1,
  kListExposureBases = 2,
  kListPrintOptions = 3,
  kListPrintoutTypes = 4,
  kListPolicyMenu = 5,
  kListSublineMenu = 6,
  kListCodeMenu = 7,
  kListRatingKinds = 8,
  kListRoundingBases = 9,
  kListTables123 = 10,
  kListTablesABC = 11,
  kListPolicyTypes = 12,
  kListMaturityYears = 13,
  kListExclusions = 14,
  kListTransitionYears = 15,
  kListYesNo = 16,
  kListLimitsProcedures = 17,
  kListTerritories = 18,
  kListPremiumBases = 19,
  kListDeductibleKinds = 20,
  kListDeductibleTypes = 21,
  kListCodeTypes = 22,
  kListPackageGroups = 23,
};

// The choice lists the slots offer, as the block carries them.
struct PromptLists {
  std::array<std::string, 3> sublineNames{};
  std::array<std::string, 7> exposureBases{};
  std::array<std::string, 5> printOptions{};
  std::array<std::string, 4> printoutTypes{};
  std::array<std::string, 13> policyMenu{};  // 12 items, 13 in GLRA2 and GLRA3
  std::array<std::string, 8> sublineMenu{};
  std::array<std::string, 16> codeMenu{};  // 16 items in New York, 15 elsewhere
  std::array<std::string, 2> ratingKinds{};
  std::array<std::string, 8> roundingBases{};
  std::array<std::string, 3> tables123{};
  std::array<std::string, 3> tablesABC{};
  std::array<std::string, 2> policyTypes{};
  std::array<std::string, 5> maturityYears{};
  std::array<std::string, 9> exclusions{};
  std::array<std::string, 5> transitionYears{};
  std::array<std::string, 2> limitsProcedures{};
  std::array<std::string, 17> premiumBases{};
  std::array<std::uint8_t, 17> premiumBaseUnits{};  // one letter each
  std::array<std::string, 4> deductibleKinds{};
  std::array<std::string, 2> deductibleTypes{};
  std::array<std::string, 3> codeTypes{};
  std::array<std::string, 30> packageGroups{};  // set by the chained program

  friend bool operator==(const PromptLists&, const PromptLists&) = default;
};

struct PromptFieldTable {
  // Columns of a slot, as the screen driver reads them.
  using Columns = std::array<std::int16_t, 6>;
  // The slots the build dimensions: 156, or 158 in GLRA2, GLRA4, GLRA5, GLRA9.
  std::int16_t slotCount = 0;
  std::array<std::string, kMaxPromptSlots> texts{};
  std::array<Columns, kMaxPromptSlots> columns{};

  // Text(s) and PT(s, column) within slotCount; DosError 9 outside.
  const std::string& Text(int slot) const;
  std::int16_t PT(int slot, int column) const;

  friend bool operator==(const PromptFieldTable&, const PromptFieldTable&) = default;
};

}  // namespace zq::glrate
