// The policy records a pass refreshes in memory and hands on in
// RaterSharedBlock: the header, the package, the manually rated coverages
// and the memo, as the policy work file lays them out.
#pragma once

#include "formats/policy_header_record.hpp"
#include "formats/policy_package_records.hpp"

namespace zq::glrate {

struct PolicyValues {
  formats::PolicyHeaderRecord header;
  formats::PolicyStatusRecord package;
  formats::ManualLinesRecord manual;
  formats::MemoRecord memo;

  friend bool operator==(const PolicyValues&, const PolicyValues&) = default;
};

}  // namespace zq::glrate
