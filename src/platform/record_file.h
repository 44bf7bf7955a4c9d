// Fixed-length record files: records counted from 1, a record beyond the end
// reads as zero bytes, writing extends the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantil::platform {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile() { Close(); }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens for reading and writing, creating an empty file when none exists.
  bool Open(const std::filesystem::path& path, int recordLength, std::string* error);
  bool IsOpen() const { return file_.is_open(); }
  // Record n (from 1); zero bytes where the file ends before it.
  std::vector<std::uint8_t> Get(int record);
  // Writes record n, padding or cutting the bytes to the record length.
  bool Put(int record, std::span<const std::uint8_t> bytes, std::string* error);
  void Close();

 private:
  std::filesystem::path path_;
  std::fstream file_;
  int length_ = 0;
  bool readOnly_ = false;
};

// Sets a field left-justified, padded with blanks.
void SetField(std::span<std::uint8_t> field, std::string_view value);
// Reals are 4-byte IEEE singles, least significant byte first.
void PutReal(std::span<std::uint8_t, 4> bytes, float value);
float GetReal(std::span<const std::uint8_t, 4> bytes);

}  // namespace zantil::platform
