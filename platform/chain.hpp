// The chain: a program ends by starting another in its place (exec), handing
// it a block of bytes and the record files that stay open. The block travels
// on an inherited descriptor named in ZQ_SHARED_BLOCK_FD; the open files are
// inherited descriptors listed in ZQ_OPEN_FILES as "number:descriptor:length"
// entries ("2:5:640,4:6:384"); the drive map goes along in the environment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/chain_variables.hpp"
#include "platform/record_file.hpp"

namespace zq::platform {

// An open record file that the chained program receives under its number.
struct HandedOverFile {
  int fileNumber = 0;
  const RecordFile* file = nullptr;
};

// The ZQ_OPEN_FILES text for the files: "2:5:640,4:6:384".
std::string OpenFilesText(std::span<const HandedOverFile> files);

// Replaces the process with the system program named by a DOS path
// (resolved as ResolveSystemProgram does). Returns only by DosError, raised
// before anything is handed over when the program cannot be found.
[[noreturn]] void ChainTo(std::string_view dosProgramPath, std::span<const std::uint8_t> block,
                          std::span<const HandedOverFile> files);

struct ReceivedFile {
  int fileNumber = 0;
  RecordFile file;
};

struct HandOver {
  std::optional<std::vector<std::uint8_t>> block;  // none: started, not chained to
  std::vector<ReceivedFile> files;
  // The file handed over under the number, or nullptr.
  RecordFile* File(int fileNumber);
};

// Takes over what a chain handed to this process and clears the variables,
// so that nothing is handed on by mistake. DosError 52 for a damaged list
// or a descriptor that is not open.
HandOver ReceiveHandOver();

// The host file behind an open descriptor (for messages).
std::string DescriptorTarget(int descriptor);

}  // namespace zq::platform
