// The steps that only some state builds of the pass run: the state
// surcharge line kept in manual line 0 (West Virginia, Hawaii, New Jersey),
// the carried surcharge line cleared (California, Minnesota), the stored
// first amount handed on (California, Hawaii) and the claims-made
// conversion (Texas). Which build runs which is a build setting.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/policy_package_records.hpp"
#include "formats/policy_record.hpp"

namespace zq::glrate {

// Header integers the state steps work on (indexes of headerInts).
inline constexpr int kPolicyTypeInt = 21;       // 1 Occurrence, 2 Claims Made
inline constexpr int kSurchargeAnswerInt = 40;  // 1 Yes, 2 No
inline constexpr std::int16_t kAnswerYes = 1;
inline constexpr std::int16_t kAnswerNo = 2;
inline constexpr std::int16_t kClaimsMade = 2;
inline constexpr std::int16_t kOccurrence = 1;

// The old Hawaii label that the Hawaii build rewrites, and what replaces it.
inline constexpr std::string_view kHigaLabel = "HIGA Surcharge";
inline constexpr std::string_view kHawaiiSurchargeLabel = "Hawaii Ins. Guar. Assoc. Surcharge";

inline constexpr int kManualLineCount = 10;
inline constexpr std::size_t kManualLabelWidth = 40;

// A manual line is free when its label is all blanks and its amount 0 is 0.
bool ManualLineFree(const formats::ManualLinesRecord& manual, int line);

// True when the label's first characters, as many as `surchargeLabel` has,
// equal it.
bool IsSurchargeLabel(std::string_view label, std::string_view surchargeLabel);

// Manual line 0 is the state surcharge line: when it holds another coverage
// with an amount, every line from 0 to the first free one (line 9 when none
// is free) moves down by one and line 0 keeps its label with zero amounts.
// With all ten lines in use the former line 9 is lost: the record has no
// eleventh line, and the quote program relies on line 0 being the
// surcharge line.
void ReserveSurchargeLine(formats::ManualLinesRecord& manual, std::string_view surchargeLabel);

// GLRA3: a line 0 labelled with the old "HIGA Surcharge" gets the new
// label, followed by its own characters from position 15 on, cut to 40.
void RewriteHigaLabel(formats::ManualLinesRecord& manual);

// GLRA4, GLRA5: before the manual-coverage record in the buffer is
// unpacked, a surcharge line a surcharge build left (answer 1) is blanked:
// label 40 blanks and three zero amounts, and the answer becomes 2.
void ClearCarriedSurchargeLine(formats::PolicyRecordBuffer& buffer, std::int16_t& surchargeAnswer);

// GLRC6, GLRC7, in place of handing the surcharge line's amounts on:
// amount 0 of manual line 0 as the record in the buffer stores it, below
// transaction 4; 0 from transaction 4 on.
float SurchargeStoredAmount(const formats::PolicyRecordBuffer& buffer,
                            std::int16_t transactionCode);

// GLRA8, after the factor selection of ReadPolicyHeader: a claims-made
// policy becomes an occurrence policy, and bits 0 and 6 of handOver3 tell
// the quote program so.
void ConvertClaimsMadePolicy(std::int16_t& policyType, std::int16_t& handOver3);

}  // namespace zq::glrate
