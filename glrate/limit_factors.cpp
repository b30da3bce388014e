/*
 * Finds the limit and deductible factors of a policy in the rating matrix and puts them into its
 * header and memo records. Both entry points work alike: load a table's list of codes, search it
 * for the policy's code, and use the position found to pick the factor cells. The list and the
 * search result in LimitFactorState are overwritten by each search, so a position is copied out
 * before the next one starts. ChooseFactor then settles each value from the stored one, the
 * table's and the override switch. StepScope objects carry the step number that an error reports.
 */
#include "glrate/limit_factors.hpp"

#include <algorithm>
#include <string>

#include "formats/rating_table_io.hpp"
#include "glrate/numerics.hpp"
#include "glrate/pass_step.hpp"
#include "glrate/single_module_steps.hpp"
#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/subscript.hpp"

namespace zq::glrate {

using platform::CheckedAt;
using platform::CheckSubscript;
using platform::DosError;
using platform::RoundToInt16;
namespace dos_error = platform::dos_error;

namespace {

constexpr int kSublines = 3;
constexpr int kLimitSets = 2;
// The row of the group twin integers that holds limitTable(g, t).
constexpr int kLimitTableRow = 8;
// headerInts(12): 1 one limit set, 2 two sets and the yearly factors.
constexpr int kLimitSetsElement = 12;
constexpr int kFirstLimitCodeElement = 13;
// The position is stored with the constant 2 beside it.
constexpr std::int16_t kSearchConstant = 2;
// Neither flag is 0, so a work place that was cleared and never searched does not count as found.
constexpr std::int16_t kFound = 1;
constexpr std::int16_t kNotFound = 2;
constexpr int kYears = 5;

// Working-integer places (g, t, k).
constexpr int kConstantWork = 1;  // + u
// Two neighbouring places each, for u = 0 (limit code 1) and u = 1 (limit code 2): positions in 3
// and 4, found flags in 5 and 6.
constexpr int kPositionWork = 3;  // + u
constexpr int kFoundWork = 5;     // + u
constexpr int kLimitClassWork = 8;

// Group codes of the deductible step.
constexpr int kDeductibleTableCode = 0;
constexpr int kDeductiblePositionCode = 2;
constexpr int kDeductibleFoundCode = 3;
constexpr int kDeductibleCode = 5;
constexpr int kDeductibleClassCode = 6;
constexpr int kGroupStatusCode = 7;

bool IsActiveStatus(std::int16_t status) { return status >= 1 && status <= 5; }

std::int16_t RoundedChoice(std::int16_t entered, float table, std::int16_t overrideSwitch) {
  return RoundToInt16(ChooseFactor(static_cast<float>(entered), table, overrideSwitch));
}

// True when row 4 of the matrix carries the table code, so that it has a
// column of its own.
bool CarriesTable(const RatingMatrixTables& tables, int code) {
  // A code outside the key array gives false here, and the range tests must come first because
  // they guard the subscript. KeyedColumn raises an error for the same code, so callers ask this
  // first where a table may be absent.
  return code >= 0 && code < static_cast<int>(tables.keys.size()) &&
         tables.keys[static_cast<std::size_t>(code)] > 0;
}

// FindOrAppendCodeSlot over state.limitList.
void FindOrAppendCodeSlot(LimitFactorState& state) {
  const StepScope numbered(21000);
  const int n = state.limitList[0];
  // The result is preset to the place after the last code and "not found"; a match overwrites
  // both. With the codes 100, 300, 500, code 300 gives position 2 and code 700 gives position 4,
  // not found. An empty list gives position 1, not found. The list itself is not changed.
  state.search.position = static_cast<std::int16_t>(n + 1);
  state.search.foundFlag = kNotFound;
  for (int i = 1; i <= n; ++i) {
    // Positions count from 1 because element 0 holds the length. The first match wins if a code
    // stands in the list twice.
    if (CheckedAt(state.limitList, i, "limitList") == state.search.code) {
      state.search.position = static_cast<std::int16_t>(i);
      state.search.foundFlag = kFound;
      return;
    }
  }
}

// One run of the limit step over the sublines. It keeps references to the caller's tables, records
// and state, so these must outlive it, and results are written straight into them.
class LimitPass {
 public:
  LimitPass(const RatingMatrixTables& tables, formats::PolicyHeaderRecord& header,
            formats::MemoRecord& memo, LimitFactorState& state, std::int16_t overrideSwitch,
            ArithmeticForm arithmetic)
      : tables_(tables),
        header_(header),
        memo_(memo),
        state_(state),
        switch_(overrideSwitch),
        arithmetic_(arithmetic) {}

  void Run() {
    const StepScope numbered(21300);
    for (int s = 0; s < kSublines; ++s) {
      for (int t = 0; t < kLimitSets; ++t) {
        // Cleared before the status test, so an inactive subline keeps no old positions or flags.
        // Place 8, the limit class, is left out on purpose: its stored value is an input to the
        // choice in LookUpLimitFactors.
        for (int k = 1; k <= 6; ++k) state_.limitWork[s][t][k] = 0;
      }
      if (!IsActiveStatus(header_.headerInts[s])) continue;
      // Nothing of an earlier subline may stand in for this one's factors.
      state_.limitFactorValues.fill(0.0f);
      LimitFactorPasses(s);
      ApplyLimitFactors(s);
    }
  }

 private:
  std::int16_t Cell(int code, int column, int row) const {
    return FnRateMatrixCell(tables_.matrix, tables_.keys, code, column, row);
  }
  std::int16_t LimitTable(int s, int t) const {
    return header_.groups[s].twinInts[kLimitTableRow][t];
  }
  std::int16_t LimitSets() const { return header_.headerInts[kLimitSetsElement]; }

  void LimitFactorPasses(int s) {
    const StepScope numbered(21500);
    for (int t = 0; t < kLimitSets; ++t) {
      // The second set is searched only when the header says 2. Otherwise factor values 3 to 5
      // stay 0.
      if (t == 1 && LimitSets() != 2) break;
      // Both limit codes are searched before the lookup, since one position gives the row of the
      // factor cell and the other its column.
      for (int u = 0; u < 2; ++u) ComputeLimitFactorEntry(s, t, u);
      LookUpLimitFactors(s, t);
    }
  }

  void ComputeLimitFactorEntry(int s, int t, int u) {
    const StepScope numbered(21700);
    {
      // SelectLimitCode: subline 1 has limit codes of its own.
      const StepScope select(21750);
      // Sublines 0 and 2 share elements 13 to 16, and subline 1 has 17 to 20. For subline 1,
      // second set, first code: 13 + 2 + 0 + 4 = 19.
      state_.search.code =
          header_.headerInts[kFirstLimitCodeElement + 2 * t + u + (s == 1 ? 4 : 0)];
      state_.search.constant = kSearchConstant;
    }
    {
      // LoadLimitList: limit code 1's list stands in column 1, limit code
      // 2's in column 0. A table the revision does not carry (limit table 0
      // of a policy without one) has an empty list: nothing is found.
      const StepScope load(21800);
      const int column = u == 0 ? 1 : 0;
      const int table = LimitTable(s, t);
      // Row 0 of the list column holds the number of codes, and rows 1 to n hold the codes, which
      // matches the layout of limitList.
      const std::int16_t n = CarriesTable(tables_, table) ? Cell(table, column, 0) : 0;
      state_.limitList[0] = n;
      for (int i = 1; i <= n; ++i)
        CheckedAt(state_.limitList, i, "limitList") = Cell(table, column, i);
    }
    FindOrAppendCodeSlot(state_);
    {
      const StepScope store(21850);
      // The result is saved per limit code here because the next search reuses state_.search.
      auto& work = state_.limitWork[s][t];
      work[kConstantWork + u] = kSearchConstant;
      work[kPositionWork + u] = state_.search.position;
      work[kFoundWork + u] = state_.search.foundFlag;
    }
  }

  void LookUpLimitFactors(int s, int t) {
    const StepScope numbered(21900);
    auto& work = state_.limitWork[s][t];
    // If either code is missing, the factor values stay 0, which ApplyLimitFactors reads as "no
    // factor", and the limit class is not touched.
    if (work[kFoundWork] != kFound || work[kFoundWork + 1] != kFound) return;
    const int p1 = work[kPositionWork];
    // Each second-code position takes two columns, the factor and then the class. Positions 3 and
    // 2 read row 2, with the factor in column 4 and the class in column 5.
    const int c = 2 * work[kPositionWork + 1];
    const int firstTable = s == 1 ? 4 : 1;
    for (int i = 0; i < 3; ++i) {
      // Cells are hundredths, so 125 becomes 1.25. The first set fills values 0 to 2 and the
      // second 3 to 5.
      state_.limitFactorValues[3 * t + i] =
          static_cast<float>(Cell(firstTable + i, c, p1 - 1)) / 100.0f;
    }
    // The class comes from the first of the three tables alone.
    work[kLimitClassWork] = RoundedChoice(
        work[kLimitClassWork], static_cast<float>(Cell(firstTable, c + 1, p1 - 1)), switch_);
  }

  void ApplyLimitFactors(int s) {
    const StepScope numbered(22000);
    const auto& values = state_.limitFactorValues;
    // With one set the factors go to the group's reals. With two they are blended per year into
    // the memo record, and for another count nothing is written here.
    if (LimitSets() == 1) {
      auto& reals = header_.groups[s].reals;
      for (int k = 0; k < 3; ++k) {
        // A value of 0 means that no factor was found, so the stored real stays as it is.
        if (values[k] != 0.0f) reals[k] = ChooseFactor(reals[k], values[k], switch_);
      }
    } else if (LimitSets() == 2) {
      const int table = s == 1 ? 15 : 14;
      for (int k = 0; k < 3; ++k) {
        // The blend needs a factor from both sets; if one is missing, all five years keep their
        // stored values.
        if (values[k] == 0.0f || values[k + 3] == 0.0f) continue;
        for (int y = 0; y < kYears; ++y) {
          float& memoReal = memo_.memoReals[s][k][y];
          if (arithmetic_ == ArithmeticForm::kSingleModule) {
            memoReal = ChooseFactor(
                memoReal,
                YearlyLimitValueSingleModule(Cell(table, y, 0), Cell(table, y, 1),
                                             Cell(table, y, 2), values[k], values[k + 3]),
                switch_);
            continue;
          }
          // Rows 0 and 1 weight the two sets in percent, and row 2 is added as hundredths. Cells
          // 60, 40 and 5 with factors 1.2 and 1.5 give 0.72 + 0.60 + 0.05 = 1.37. Each step is
          // stored in a float, so it is rounded to single precision before the next; keep the
          // steps apart, or the last digits may differ.
          float first = static_cast<float>(Cell(table, y, 0)) * values[k];
          first = first / 100.0f;
          float second = static_cast<float>(Cell(table, y, 1)) * values[k + 3];
          second = second / 100.0f;
          float sum = first + second;
          const float third = static_cast<float>(Cell(table, y, 2)) / 100.0f;
          sum = sum + third;
          memoReal = ChooseFactor(memoReal, RoundTo3Decimals(sum), switch_);
        }
      }
    }
  }

  const RatingMatrixTables& tables_;
  formats::PolicyHeaderRecord& header_;
  formats::MemoRecord& memo_;
  LimitFactorState& state_;
  std::int16_t switch_;
  ArithmeticForm arithmetic_;
};

}  // namespace

// Gives the matrix column whose header rows describe the table with this code. Callers read the
// table's start, and for deductibles its width, from that column.
int KeyedColumn(const formats::RatingMatrix& matrix, const formats::RatingTableKeys& keys,
                int code) {
  CheckSubscript(code, 0, static_cast<long long>(keys.size()) - 1, "RatingTableKeys");
  const int p = keys[static_cast<std::size_t>(code)];
  if (p <= 0) {
    // Key 0 would read the header column of the index table as a table.
    throw DosError(dos_error::kSubscriptOutOfRange,
                   "Rating table " + std::to_string(code) + " is not in the index table");
  }
  CheckSubscript(p, 1, static_cast<long long>(matrix[0].size()) - 1, "RatingMatrix column");
  return p;
}

std::int16_t FnRateMatrixCell(const formats::RatingMatrix& matrix,
                              const formats::RatingTableKeys& keys, int code, int column, int row) {
  // The function is defined with the start-up tables: an error in it shows
  // their step, whichever step called it.
  const StepScope numbered(5400);
  const int p = KeyedColumn(matrix, keys, code);
  // Header rows 7 and 6 hold the row and column where the table starts. With starts of 40 and 20,
  // column 2 and row 1 of the table is matrix[41][22]. The sums are made in long long so that they
  // cannot overflow before the checks.
  const long long matrixRow = static_cast<long long>(matrix[7][static_cast<std::size_t>(p)]) + row;
  const long long matrixColumn =
      static_cast<long long>(matrix[6][static_cast<std::size_t>(p)]) + column;
  // The limits are those of the whole matrix, not of the one table, so the caller has to keep
  // column and row within its table.
  CheckSubscript(matrixRow, 0, static_cast<long long>(matrix.size()) - 1, "RatingMatrix row");
  CheckSubscript(matrixColumn, 0, static_cast<long long>(matrix[0].size()) - 1,
                 "RatingMatrix column");
  return matrix[static_cast<std::size_t>(matrixRow)][static_cast<std::size_t>(matrixColumn)];
}

void LimitFactors(const RatingMatrixTables& tables, formats::PolicyHeaderRecord& header,
                  formats::MemoRecord& memo, LimitFactorState& state, std::int16_t overrideSwitch,
                  ArithmeticForm arithmetic) {
  LimitPass(tables, header, memo, state, overrideSwitch, arithmetic).Run();
}

void DeductibleFactors(const RatingMatrixTables& tables, formats::PolicyHeaderRecord& header,
                       LimitFactorState& state, std::int16_t overrideSwitch) {
  const StepScope numbered(22300);
  for (int g = 0; g < 2; ++g) {
    formats::PolicyHeaderGroup& group = header.groups[g];
    auto& codes = group.codes;
    // Cleared for a skipped group as well, so no table code, position or found flag of an earlier
    // run remains.
    for (int k = 0; k <= 3; ++k) codes[k] = 0;
    // Class 1 is the table value offered until a deductible is found. This stands before the skip,
    // so a group without a deductible gets it too.
    codes[kDeductibleClassCode] = RoundedChoice(codes[kDeductibleClassCode], 1.0f, overrideSwitch);
    if (group.word <= 1 || !IsActiveStatus(codes[kGroupStatusCode])) continue;

    // Tables 7-9 serve premises/operations, 10-12 products.
    const int table = group.word + (g == 0 ? 5 : 8);
    // Group word 2 gives table 7 for the first group and table 10 for the second. Words of 1 or
    // less have no table and were skipped above.
    codes[kDeductibleTableCode] = static_cast<std::int16_t>(table);
    state.search.code = codes[kDeductibleCode];
    state.search.constant = kSearchConstant;
    // The deductible codes stand in row 0 of the table, one a column; the
    // table's column of the matrix header row 0 holds their number less one.
    // A table the revision does not carry has an empty list.
    const int n = CarriesTable(tables, table)
                      ? tables.matrix[0][static_cast<std::size_t>(
                            KeyedColumn(tables.matrix, tables.keys, table))] +
                            1
                      : 0;
    // The loop below indexes limitList directly, so the length is checked here first. The lower
    // bound follows n, which lets a negative length pass as an empty list.
    CheckSubscript(n, std::min(n, 0), static_cast<long long>(state.limitList.size()) - 1,
                   "limitList");
    state.limitList[0] = static_cast<std::int16_t>(n);
    for (int i = 1; i <= n; ++i) {
      state.limitList[i] = FnRateMatrixCell(tables.matrix, tables.keys, table, i - 1, 0);
    }
    FindOrAppendCodeSlot(state);
    // The position is kept even when the code was not found; the flag beside it tells whether it
    // may be used.
    codes[kDeductiblePositionCode] = state.search.position;
    codes[kDeductibleFoundCode] = state.search.foundFlag;

    // LookUpDeductibleFactors.
    if (codes[kDeductibleFoundCode] != kFound) continue;
    // Positions count from 1 and table columns from 0.
    const int c = codes[kDeductiblePositionCode] - 1;
    for (int k = 0; k < 3; ++k) {
      // Rows 2 to 4 hold the three factors in thousandths, so 950 becomes 0.95. Row 1 of the same
      // column holds the class.
      const float cell =
          static_cast<float>(FnRateMatrixCell(tables.matrix, tables.keys, table, c, k + 2)) /
          1000.0f;
      group.factors[k] = ChooseFactor(group.factors[k], cell, overrideSwitch);
    }
    codes[kDeductibleClassCode] =
        RoundedChoice(codes[kDeductibleClassCode],
                      static_cast<float>(FnRateMatrixCell(tables.matrix, tables.keys, table, c, 1)),
                      overrideSwitch);
  }
}

}  // namespace zq::glrate
