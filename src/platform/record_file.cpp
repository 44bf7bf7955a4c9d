#include "platform/record_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zantil::platform {

bool RecordFile::Open(const std::filesystem::path& path, int recordLength, std::string* error) {
  Close();
  path_ = path;
  length_ = recordLength;
  readOnly_ = false;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::ofstream create(path, std::ios::binary);
    if (!create) {
      if (error) *error = "cannot create " + path.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  file_.open(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!file_) {
    // A read-only file can still be read.
    file_.clear();
    file_.open(path, std::ios::in | std::ios::binary);
    readOnly_ = true;
    if (!file_) {
      if (error) *error = "cannot open " + path.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> RecordFile::Get(int record) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length_), 0);
  if (!file_.is_open() || record < 1) return bytes;
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(record - 1) * length_);
  file_.read(reinterpret_cast<char*>(bytes.data()), length_);
  file_.clear();
  return bytes;
}

bool RecordFile::Put(int record, std::span<const std::uint8_t> bytes, std::string* error) {
  if (!file_.is_open() || record < 1) {
    if (error) *error = "cannot write " + path_.string() + ": the file is not open";
    return false;
  }
  if (readOnly_) {
    if (error) *error = "cannot write " + path_.string() + ": the file is read-only";
    return false;
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(length_), 0);
  std::copy_n(bytes.begin(), std::min(bytes.size(), data.size()), data.begin());
  file_.clear();
  const std::streamoff at = static_cast<std::streamoff>(record - 1) * length_;
  // Fill any gap before the record with zero bytes.
  file_.seekp(0, std::ios::end);
  const std::streamoff size = file_.tellp();
  if (size >= 0 && size < at) {
    const std::vector<char> gap(static_cast<std::size_t>(at - size), 0);
    file_.write(gap.data(), static_cast<std::streamsize>(gap.size()));
  }
  file_.seekp(at);
  file_.write(reinterpret_cast<const char*>(data.data()), length_);
  file_.flush();
  if (!file_) {
    if (error) *error = "cannot write " + path_.string() + ": " + std::strerror(errno);
    file_.clear();
    return false;
  }
  return true;
}

void RecordFile::Close() {
  if (file_.is_open()) file_.close();
}

void SetField(std::span<std::uint8_t> field, std::string_view value) {
  for (std::size_t i = 0; i < field.size(); ++i) {
    field[i] = i < value.size() ? static_cast<std::uint8_t>(value[i]) : ' ';
  }
}

void PutReal(std::span<std::uint8_t, 4> bytes, float value) {
  // memcpy, not std::bit_cast: the browser build's library lacks it.
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float GetReal(std::span<const std::uint8_t, 4> bytes) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace zantil::platform
