// Fixed-length record files, read whole and saved whole. Records count from
// 1 and a record beyond the end reads as zero bytes. A save writes a
// temporary file beside the old one, flushes it to the disk and renames it
// over the old one, so that at any instant the file on disk is either the
// old one or the new one.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantil::platform {

// How reading a data file went. Only a regular file is read: a folder, a
// FIFO, a socket or a device is refused without waiting on it.
enum class ReadOutcome {
  Read,          // the bytes are the file's
  Missing,       // no file (made, empty, when asked): the bytes are empty
  CannotCreate,  // no file, and it could not be made
  CannotRead,    // there, but not a regular file or unreadable: never replace it
};

// Reads at most maxBytes from the start of a file. A missing file reads as
// empty; with create it is then made, empty (a symbolic link standing there
// is neither followed nor replaced). The reason (no path in it) when the
// file cannot be read or made.
ReadOutcome ReadRecordFile(const std::filesystem::path& path, std::size_t maxBytes, bool create,
                           std::vector<std::uint8_t>& bytes, std::string* reason);

// Opens a file to be written whole (created, or cut to nothing), refusing
// anything but a regular file without waiting on it. The descriptor, or -1
// with the reason.
int OpenRegularForWriting(const std::filesystem::path& path, std::string* reason);

// Record n (from 1) of the bytes, zero bytes where they end before it.
std::vector<std::uint8_t> GetRecord(std::span<const std::uint8_t> bytes, int record, int length);

// The steps of a save, in order; a hook called before each one lets a test
// stop the program between them.
enum class SaveStep { CreateTemporary, Write, Flush, Rename, SyncFolder, Done };
using SaveStepHook = std::function<void(SaveStep)>;

// Replaces the file by the bytes: temporary file in the same folder, write,
// fsync, rename over the file, fsync the folder. A symbolic link at the path
// is replaced, never written through; the old file's permissions are kept.
// False with the reason (no path in it) when the file could not be replaced;
// the old file is then untouched.
bool ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 const SaveStepHook& hook, std::string* error);

// The lock file of a data folder: every save of the key and score files
// holds it while it writes.
inline constexpr const char* kDataLockName = "ZANTIL.SCO.lock";
// How long a save waits for another instance to release the lock.
inline constexpr std::chrono::milliseconds kLockWait{3000};

// Removes the temporary files that saves of this file left when they were
// killed (".NAME.PID.N.tmp"). Only with the folder's lock held: every save
// writes its temporary file while holding it, so none of them is live.
void RemoveLeftoverTemporaries(const std::filesystem::path& path);

// An advisory lock (flock) on a lock file, held while the object lives or
// until Release. Instances sharing a folder take it around a read, merge and
// save. The lock file is removed on release, so that the folder holds only
// the game's own files; a waiting instance that then finds the file gone or
// replaced takes the new one.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Waits until the lock is held, at most `wait`. False with the reason when
  // the lock file cannot be opened or created, or another holder kept it
  // all that time (a stopped instance, say).
  bool Acquire(const std::filesystem::path& lockPath, std::string* error,
               std::chrono::milliseconds wait = kLockWait);
  void Release();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// Sets a field left-justified, padded with blanks.
void SetField(std::span<std::uint8_t> field, std::string_view value);
// Reals are 4-byte IEEE singles, least significant byte first.
void PutReal(std::span<std::uint8_t, 4> bytes, float value);
float GetReal(std::span<const std::uint8_t, 4> bytes);

}  // namespace zantil::platform
