#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zantil::platform {

namespace {

std::string Reason() { return std::strerror(errno); }

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  auto folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// A name beside the file that no other save (of this or another instance)
// uses at the same time.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  return FolderOf(path) / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                           std::to_string(counter++) + ".tmp");
}

}  // namespace

bool ReadRecordFile(const std::filesystem::path& path, std::size_t maxBytes, bool create,
                    std::vector<std::uint8_t>& bytes, std::string* error) {
  bytes.clear();
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno != ENOENT) return Fail(error, "cannot read " + path.string() + ": " + Reason());
    if (!create) return true;
    // O_EXCL: a dangling symbolic link counts as there and is not followed.
    Descriptor made(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (made.Get() < 0 && errno != EEXIST)
      return Fail(error, "cannot create " + path.string() + ": " + Reason());
    return true;
  }
  bytes.resize(maxBytes);
  std::size_t have = 0;
  while (have < maxBytes) {
    const ssize_t got = ::read(fd.Get(), bytes.data() + have, maxBytes - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      bytes.clear();
      return Fail(error, "cannot read " + path.string() + ": " + Reason());
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return true;
}

std::vector<std::uint8_t> GetRecord(std::span<const std::uint8_t> bytes, int record, int length) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(length), 0);
  if (record < 1) return out;
  const std::size_t at = static_cast<std::size_t>(record - 1) * static_cast<std::size_t>(length);
  if (at >= bytes.size()) return out;
  const std::size_t count = std::min(out.size(), bytes.size() - at);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), count, out.begin());
  return out;
}

bool ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 const SaveStepHook& hook, std::string* error) {
  const auto step = [&](SaveStep s) {
    if (hook) hook(s);
  };
  step(SaveStep::CreateTemporary);
  // The new file takes the old one's permissions; a new file the umask's.
  struct stat old {};
  const bool keepMode = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  std::filesystem::path temporary;
  Descriptor fd;
  for (int attempt = 0; attempt < 100 && fd.Get() < 0; ++attempt) {
    temporary = TemporaryName(path);
    fd = Descriptor(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.Get() < 0 && errno != EEXIST) break;
  }
  if (fd.Get() < 0) return Fail(error, Reason());
  const auto abandon = [&](const std::string& why) {
    fd.Close();
    ::unlink(temporary.c_str());
    return Fail(error, why);
  };
  if (keepMode && ::fchmod(fd.Get(), old.st_mode & 07777) != 0) return abandon(Reason());

  step(SaveStep::Write);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return abandon(Reason());
    done += static_cast<std::size_t>(put);
  }
  step(SaveStep::Flush);
  if (::fsync(fd.Get()) != 0) return abandon(Reason());
  if (fd.Close() != 0) return abandon(Reason());

  step(SaveStep::Rename);
  // rename replaces a symbolic link itself, not what it points to.
  if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(Reason());

  step(SaveStep::SyncFolder);
  // The new file is in place now; a folder that cannot be synced (some file
  // systems refuse) does not undo that, so it is not a failure.
  Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
  step(SaveStep::Done);
  return true;
}

bool FileLock::Acquire(const std::filesystem::path& lockPath, std::string* error) {
  Release();
  for (;;) {
    Descriptor fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    const int openError = errno;
    const std::string name = lockPath.filename().string();
    if (fd.Get() < 0 && (openError == EACCES || openError == EROFS)) {
      // A lock file that is there but read-only still locks; when there is
      // none, the folder refuses new files, and that is the reason to give.
      fd = Descriptor(::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      if (fd.Get() < 0) return Fail(error, std::strerror(openError));
    }
    if (fd.Get() < 0)
      return Fail(error, "cannot create the lock file " + name + ": " + std::strerror(openError));
    while (::flock(fd.Get(), LOCK_EX) != 0) {
      if (errno != EINTR) return Fail(error, "cannot lock " + name + ": " + Reason());
    }
    // The instance before us may have removed the file while we waited.
    struct stat held {
    }, named{};
    if (::fstat(fd.Get(), &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd.Release();  // kept open: the lock lives with it
      path_ = lockPath;
      return true;
    }
  }
}

void FileLock::Release() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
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
