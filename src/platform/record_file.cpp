#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/syscall.h>

#include <csignal>
#include <ctime>
#include <mutex>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace zantil::platform {

namespace {

std::string Reason() { return std::strerror(errno); }

// Why a file of this type is not read or written as a data file.
std::string NotRegular(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISSOCK(mode) ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                      : "not a regular file";
  return std::string("it is ") + kind + ", not a regular file";
}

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

ReadOutcome ReadRecordFile(const std::filesystem::path& path, std::size_t maxBytes, bool create,
                           std::vector<std::uint8_t>& bytes, std::string* reason) {
  bytes.clear();
  const auto failed = [&](ReadOutcome outcome, const std::string& why) {
    if (reason) *reason = why;
    return outcome;
  };
  // Looked at before it is opened: opening a FIFO waits for a writer, and
  // opening a device may do things of its own.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // No such file, or a part of the path is not a folder: no file there.
    if (errno != ENOENT && errno != ENOTDIR) return failed(ReadOutcome::CannotRead, Reason());
    if (!create) return ReadOutcome::Missing;
    // O_EXCL: a dangling symbolic link counts as there and is not followed.
    Descriptor made(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (made.Get() < 0 && errno != EEXIST) return failed(ReadOutcome::CannotCreate, Reason());
    return ReadOutcome::Missing;
  }
  if (!S_ISREG(st.st_mode)) return failed(ReadOutcome::CannotRead, NotRegular(st.st_mode));
  // O_NONBLOCK: should it have turned into a FIFO since, the open does not wait.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) return failed(ReadOutcome::CannotRead, Reason());
  if (::fstat(fd.Get(), &st) != 0) return failed(ReadOutcome::CannotRead, Reason());
  if (!S_ISREG(st.st_mode)) return failed(ReadOutcome::CannotRead, NotRegular(st.st_mode));
  bytes.resize(maxBytes);
  std::size_t have = 0;
  while (have < maxBytes) {
    const ssize_t got = ::read(fd.Get(), bytes.data() + have, maxBytes - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string why = Reason();
      bytes.clear();
      return failed(ReadOutcome::CannotRead, why);
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return ReadOutcome::Read;
}

int OpenRegularForWriting(const std::filesystem::path& path, std::string* reason) {
  const auto failed = [&](const std::string& why) {
    if (reason) *reason = why;
    return -1;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return failed(NotRegular(st.st_mode));
  // No O_TRUNC yet: a file that turned into something else is not touched.
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
  if (fd.Get() < 0) return failed(Reason());
  if (::fstat(fd.Get(), &st) != 0) return failed(Reason());
  if (!S_ISREG(st.st_mode)) return failed(NotRegular(st.st_mode));
  if (::ftruncate(fd.Get(), 0) != 0) return failed(Reason());
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd.Release();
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

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Interrupts this thread every few milliseconds while it lives, so that a
// blocking flock can give up at a deadline; the waiter still shows as one
// in /proc/locks.
class WaitTicker {
 public:
  WaitTicker() {
    static std::once_flag installed;
    std::call_once(installed, [] {
      struct sigaction action {};
      action.sa_handler = [](int) {};
      sigemptyset(&action.sa_mask);
      action.sa_flags = 0;  // no SA_RESTART: the flock returns EINTR
      ::sigaction(Signal(), &action, nullptr);
    });
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = Signal();
    event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    itimerspec every{};
    every.it_interval.tv_nsec = every.it_value.tv_nsec = 20'000'000;
    running_ = ::timer_settime(timer_, 0, &every, nullptr) == 0;
    if (!running_) ::timer_delete(timer_);
  }
  ~WaitTicker() {
    if (running_) ::timer_delete(timer_);
  }
  WaitTicker(const WaitTicker&) = delete;
  WaitTicker& operator=(const WaitTicker&) = delete;
  bool Running() const { return running_; }

 private:
  static int Signal() { return SIGRTMIN + 4; }
  timer_t timer_{};
  bool running_ = false;
};
#else
struct WaitTicker {
  bool Running() const { return false; }
};
#endif

bool FileLock::Acquire(const std::filesystem::path& lockPath, std::string* error,
                       std::chrono::milliseconds wait) {
  Release();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  const std::string name = lockPath.filename().string();
  for (;;) {
    Descriptor fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    const int openError = errno;
    if (fd.Get() < 0 && (openError == EACCES || openError == EROFS)) {
      // A lock file that is there but read-only still locks; when there is
      // none, the folder refuses new files, and that is the reason to give.
      fd = Descriptor(::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      if (fd.Get() < 0) return Fail(error, std::strerror(openError));
    }
    if (fd.Get() < 0)
      return Fail(error, "cannot create the lock file " + name + ": " + std::strerror(openError));
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR)
        return Fail(error, "cannot lock " + name + ": " + Reason());
      // Held by another instance: wait for it, up to the deadline.
      WaitTicker ticker;
      for (;;) {
        const int result = ticker.Running() ? ::flock(fd.Get(), LOCK_EX)
                                            : ::flock(fd.Get(), LOCK_EX | LOCK_NB);
        if (result == 0) break;
        if (errno != EINTR && errno != EWOULDBLOCK)
          return Fail(error, "cannot lock " + name + ": " + Reason());
        if (std::chrono::steady_clock::now() >= deadline)
          return Fail(error, "another instance holds the lock " + name + " (waited " +
                                 std::to_string(wait.count()) + " ms)");
        if (!ticker.Running()) ::usleep(10'000);
      }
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

void RemoveLeftoverTemporaries(const std::filesystem::path& path) {
  const std::string prefix = "." + path.filename().string() + ".";
  const auto digits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
  };
  std::error_code ec;
  for (std::filesystem::directory_iterator it(FolderOf(path), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
    // PID.N between the prefix and ".tmp", as TemporaryName makes them.
    const std::string_view middle =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
    const auto dot = middle.find('.');
    if (dot == std::string_view::npos || !digits(middle.substr(0, dot)) ||
        !digits(middle.substr(dot + 1)))
      continue;
    ::unlink(it->path().c_str());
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
