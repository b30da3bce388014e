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

// The block a program hands over, made in place in the anonymous file the
// chained program inherits: written once, where it is read, and never
// copied. Its room starts as zero bytes.
class HandOverBlock {
 public:
  // DosError when the anonymous file cannot be made.
  explicit HandOverBlock(std::size_t size);
  HandOverBlock(const HandOverBlock&) = delete;
  HandOverBlock& operator=(const HandOverBlock&) = delete;
  ~HandOverBlock();

  std::span<std::uint8_t> Bytes() { return {data_, size_}; }
  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Replaces the process with the system program named by a DOS path
// (resolved as ResolveSystemProgram does). Returns only by DosError, raised
// before anything is handed over when the program cannot be found.
[[noreturn]] void ChainTo(std::string_view dosProgramPath, const HandOverBlock& block,
                          std::span<const HandedOverFile> files);
// The same for a program ResolveSystemProgram has found already at
// `hostProgram`: it is not looked for again.
[[noreturn]] void ChainTo(std::string_view dosProgramPath, const std::filesystem::path& hostProgram,
                          const HandOverBlock& block, std::span<const HandedOverFile> files);
// The same for a block made elsewhere: it is copied into a HandOverBlock.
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
