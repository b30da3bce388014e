// The policy-level increased-limits factors of every active subline and the
// deductible factors of the premises/operations and products sublines, from
// the revision's rating matrix (the index table). A code of the policy is
// looked up in a list held in a table of the matrix; the positions found
// select the row and column of the factors. Every table value passes
// through ChooseFactor, so a value the user entered for the policy wins.
#pragma once

#include <array>
#include <cstdint>

#include "formats/index_table_file.hpp"
#include "formats/policy_header_record.hpp"
#include "formats/policy_package_records.hpp"
#include "glrate/build_settings.hpp"
#include "glrate/numerics.hpp"

namespace zq::glrate {

// The matrix column P of a table code; error 9 for a code that no column
// carries.
int KeyedColumn(const formats::RatingMatrix& matrix, const formats::RatingTableKeys& keys,
                int code);

// FnRateMatrixCell(code, column, row): RatingMatrix(RatingMatrix(7, P) + row,
// RatingMatrix(6, P) + column), P = RatingTableKeys(code). A code that no
// column of the matrix carries is error 9 (its key would be 0 and the cell
// would be read through the matrix's header column), and so is a cell that
// lies outside the matrix.
std::int16_t FnRateMatrixCell(const formats::RatingMatrix& matrix,
                              const formats::RatingTableKeys& keys, int code, int column, int row);

// The code-search registers, entries 24-27 of passRegisters.
struct CodeSearchRegisters {
  std::int16_t code = 0;       // 24, the code searched
  std::int16_t constant = 0;   // 25, the constant 2
  std::int16_t position = 0;   // 26
  std::int16_t foundFlag = 0;  // 27: 1 found, 2 not found
};

// The working values of the limit and deductible steps that the pass keeps
// in memory between them.
struct LimitFactorState {
  // The answers of the prompt-table slots that ask for the table factors:
  // 0-2 limit set 0, 3-5 limit set 1.
  std::array<float, 6> limitFactorValues{};
  // Element 0 the number of entries n, 1..n the codes of the list searched.
  std::array<std::int16_t, 102> limitList{};
  CodeSearchRegisters search;
  // Working integers (g, t, k), k = 1..8: 1, 2 the constant 2 for limit code
  // 1 and 2; 3, 4 their positions; 5, 6 their found flags; 8 the limit
  // class code. Element 0 and 7 are not used.
  std::array<std::array<std::array<std::int16_t, 9>, 2>, 4> limitWork{};
};

// The tables the steps read.
struct RatingMatrixTables {
  const formats::RatingMatrix& matrix;
  const formats::RatingTableKeys& keys;
};

// LimitFactors: for each subline 0-2 whose status (headerInts 0-2) is 1-5,
// the limit codes of headerInts(13..20) are found in the lists of the
// subline's limit tables (row 8 of the group twin integers), the factors
// read, and ApplyLimitFactors lays them over the group reals
// (headerInts(12) = 1) or the yearly memo reals (headerInts(12) = 2). A
// limit table that row 4 of the matrix does not carry (limit table 0 of a
// policy without one) gives an empty list: nothing found, factors kept. The
// table factors are cleared for each subline before its lookup, so a
// subline whose codes are not found never takes an earlier subline's.
// The single-module passes round only the two limit terms of a yearly
// value and add the third to the rounded value.
void LimitFactors(const RatingMatrixTables& tables, formats::PolicyHeaderRecord& header,
                  formats::MemoRecord& memo, LimitFactorState& state, std::int16_t overrideSwitch,
                  ArithmeticForm arithmetic = ArithmeticForm::kGeneration18);

// DeductibleFactors: for groups 0 and 1, the deductible code (group code
// 5) is found in row 0 of the deductible table that the group word selects
// (tables 7-9 and 10-12) and the three deductible factors and the
// deductible class code (group code 6) are taken from its column. A table
// the matrix does not carry gives an empty list, as for the limits.
void DeductibleFactors(const RatingMatrixTables& tables, formats::PolicyHeaderRecord& header,
                       LimitFactorState& state, std::int16_t overrideSwitch);

}  // namespace zq::glrate
