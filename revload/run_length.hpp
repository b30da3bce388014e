// ExpandRunLengthFile: expands a run-length compressed revision file into
// its target while the revision loader copies it into place. The stream
// is a sequence of packets, each a control byte C and its data:
//
//   C below 80h   C AND 7Fh bytes follow, written as they are
//   C from 80h    one byte follows, written C AND 7Fh times
//
// n is 1 to 127; there is no header, trailer or checksum, and the end of
// the file ends the expansion. The target is written beside its name and
// renamed over it only when the whole stream expanded, so a failure never
// leaves a partial target and leaves an existing one as it was.
#pragma once

#include <string_view>

namespace zq::revload {

// Statuses; 0 to 5 are the DOS routine's, and none may change.
namespace expand_status {
inline constexpr int kExpanded = 0;
inline constexpr int kSourceNotOpened = 1;
inline constexpr int kTargetNotCreated = 2;
inline constexpr int kReadFailed = 3;
inline constexpr int kWriteFailed = 4;
inline constexpr int kCloseFailed = 5;
// A packet cut short by the end of the file.
inline constexpr int kDamaged = 6;
}  // namespace expand_status

// A control byte with a count of 0 (00h, or 80h and its byte) is an empty
// packet: it writes nothing and the next byte is the next control byte.

// The names are DOS paths of at most 63 characters (up to a zero byte when
// they hold one, without trailing blanks).
int ExpandRunLengthFile(std::string_view source, std::string_view target);

}  // namespace zq::revload
