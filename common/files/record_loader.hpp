// LoadMatchingRecords: reads a file of fixed-length records in blocks of
// 8,192 bytes and copies the records that pass a filter into consecutive
// elements of the caller's array, until the array is full or the file
// ends; the next call continues where the last one stopped. The file stays
// open (read only, others may read and write) between calls, with its
// block, in the control block's state, and is closed on request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zq::common {

// The file texts: the DOS file name (up to a zero byte when it holds one)
// and the field layout, for each criterion k from 0 three bytes: a 16-bit
// little-endian field position (from 1) and an 8-bit field length.
struct LoaderFileTexts {
  std::string fileName;
  std::string fieldLayout;
};
// Appends one criterion's field to a layout.
void AppendLoaderField(std::string& fieldLayout, int position, int length);

// Results in `loaderStatus`.
namespace loader_status {
inline constexpr int kArrayFull = 0;  // more records may follow
inline constexpr int kEndOfFile = 1;  // also the result of a close
// A record length of 0 or above the block, a record number below 1, a
// negative capacity or count, or a layout shorter than its criteria: DOS
// error 87 (invalid parameter) + 1, in the scheme of the other errors.
inline constexpr int kBadControl = 88;
}  // namespace loader_status
// A DOS error n while opening, positioning or reading gives n + 1.

inline constexpr std::size_t kLoaderBlockBytes = 8192;

struct LoaderControl;

// The open file and its block, carried between calls.
class LoaderFile {
 public:
  LoaderFile() = default;
  LoaderFile(const LoaderFile&) = delete;
  LoaderFile& operator=(const LoaderFile&) = delete;
  LoaderFile(LoaderFile&& other) noexcept;
  LoaderFile& operator=(LoaderFile&& other) noexcept;
  ~LoaderFile();

  bool IsOpen() const { return fd_ >= 0; }
  void Close();

 private:
  friend int LoadMatchingRecords(const LoaderFileTexts&, LoaderControl&, std::vector<std::string>&,
                                 const std::vector<std::string>&);
  int fd_ = -1;
  std::string name_;
  std::vector<std::uint8_t> block_;
  std::int64_t firstRecord_ = 0;  // record number of the block's first record
  std::int64_t recordsInBlock_ = 0;
  std::int32_t recordLength_ = 0;
  bool atEnd_ = false;
};

// The control block. Counters are 32 bits wide so that one loader serves
// every record length and file size.
struct LoaderControl {
  std::int32_t nextRecord = 1;    // next record to examine, from 1; advanced
  std::int32_t matchedCount = 0;  // elements filled by this call
  std::int32_t capacity = 0;      // elements that may be filled
  std::int32_t recordLength = 0;  // bytes per record, 1 to 8,192
  std::int32_t criteriaCount = 0;
  std::int32_t loaderStatus = 0;     // in: 1 = close the file; out: the result
  std::int32_t skipNumberCheck = 0;  // 0: a record's first word must equal its number
  LoaderFile file;
};

// Element i of results (from 0) receives match i + 1 of the call, in its
// first `recordLength` characters (the array and its elements grow when
// they are too short). Criterion k must occur, ignoring letter case, in
// field k; an empty or missing criterion accepts every record. Returns
// `loaderStatus`.
int LoadMatchingRecords(const LoaderFileTexts& fileTexts, LoaderControl& control,
                        std::vector<std::string>& results,
                        const std::vector<std::string>& criteria);

// The close step: closes the file; status 1.
int CloseLoaderFile(LoaderControl& control);

}  // namespace zq::common
