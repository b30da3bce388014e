// The loader's copy of a revision file: the block copy, after which the
// copy takes the date and time of its source.
#pragma once

#include <string>

namespace zq::revload {

// 0, or the status of the block copy (common/files/block_copy.hpp).
int CopyFileKeepDate(const std::string& source, const std::string& target);

}  // namespace zq::revload
