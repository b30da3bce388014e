// The entries of passRegisters, the working integers of the pass and of the
// quote screens that travel in RaterSharedBlock. Their positions are part of
// the block's layout and of what the quote program reads: they must not
// change.
#pragma once

namespace zq::glrate {

inline constexpr int kPassRegisterCount = 201;

// Preset to 1 at start-up (13) and when the pass begins (0, 23).
inline constexpr int kRegisterPreset0 = 0;
inline constexpr int kRegisterPreset13 = 13;
inline constexpr int kRegisterPreset23 = 23;
// A copy of the highest line number.
inline constexpr int kRegisterHighestLine = 1;
// The record marker every record of the policy work file ends with.
inline constexpr int kRegisterRecordMarker = 3;
// The dictionary word the progress line shows ("Reading" or "Saving").
inline constexpr int kRegisterProgressWord = 21;
// The code-search registers of the limit and deductible steps.
inline constexpr int kRegisterSearchCode = 24;
inline constexpr int kRegisterSearchConstant = 25;
inline constexpr int kRegisterSearchPosition = 26;
inline constexpr int kRegisterSearchFound = 27;
// The hand-over values.
inline constexpr int kRegisterHandOver1 = 42;
inline constexpr int kRegisterHandOver2 = 43;
inline constexpr int kRegisterHandOver3 = 119;
inline constexpr int kRegisterHandOver4 = 158;
// Policy values.
inline constexpr int kRegisterPackageFlag = 86;
inline constexpr int kRegisterStatusRecord = 89;
inline constexpr int kRegisterManualRecord = 90;
inline constexpr int kRegisterMemoRecord = 91;
// The step counter of the classification lookup.
inline constexpr int kRegisterClassSteps = 101;
// The record the pass is on and its type word.
inline constexpr int kRegisterCurrentRecord = 161;
inline constexpr int kRegisterCurrentType = 162;
// The status refresh steps of this pass and their step counter.
inline constexpr int kRegisterRefreshSteps = 163;
inline constexpr int kRegisterRefreshStepCounter = 164;

}  // namespace zq::glrate
