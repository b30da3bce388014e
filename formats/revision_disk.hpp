// The files of a revision disk besides its records: the description file
// (ID on a plain disk, CID on a compressed one or inside an archive; files
// of RevisionRecord), the STATUS text file whose first item names the
// shipment, and the lines the loader appends to the revision log ZQREVGRP
// (program drive, text):
//
//   shipment line   status text + ", " + revisions on the disk (" 3 ")
//   revision line   "   " + state + ", " + program code (" 7 ") + ", " + revision id
//
// Names and codes that come from a disk are checked before they become
// part of a path, a command or a log line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zq::formats {

inline constexpr std::string_view kPlainDescriptionName = "ID";
inline constexpr std::string_view kCompressedDescriptionName = "CID";
inline constexpr std::string_view kStatusFileName = "STATUS";
inline constexpr std::string_view kRevisionGroupLogName = "ZQREVGRP";

// The first item of the STATUS file (up to the first comma or line end,
// leading blanks skipped); empty for an empty file. Nothing when the file
// is missing.
std::optional<std::string> ReadStatusText(const std::filesystem::path& hostPath);

// Letters and digits only (a code from a disk: state, revision id).
bool IsPlainCode(std::string_view code);
// Printable characters of the DOS set, no control characters (a text from
// a disk that becomes part of a log line).
bool IsPrintableText(std::string_view text);

std::string ShipmentLine(std::string_view statusText, std::int64_t revisionCount);
std::string RevisionLogLine(std::string_view listState, std::int16_t programCode,
                            std::string_view revisionId);

// Appends a line (CR LF) to the log, creating it when missing.
void AppendLogLine(const std::filesystem::path& hostPath, std::string_view line);

}  // namespace zq::formats
