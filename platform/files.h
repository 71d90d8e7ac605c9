#pragma once
// The operating system's file calls that the save files need, on names in the
// working directory, with one side per system: files_posix.cpp (Linux, the
// browser's file system) and win32/files_win32.cpp. Each call answers as the
// POSIX call it stands for: 0 or a handle on success, -1 with errno set on
// failure, errno taking the POSIX values on every system, so the journal above
// reads every failure the same way. Files are always binary: bytes go in and
// come out as they are.

#include <cstddef>
#include <cstdint>

namespace files {

// What stands at a name, not following a link.
enum class Kind { File, Link, Other };

// Which file an entry or handle is, to tell whether two names are one file.
struct Identity {
    std::uint64_t volume = 0;
    std::uint64_t node = 0;
    bool operator==(const Identity&) const = default;
};

// Opens an existing regular file (or, following a link where asked, what it
// leads to) for reading. Never blocks on a pipe or device at the name.
int openForReading(const char* path, bool followLink);
// Creates a file for writing, emptied where it exists or, exclusive, refused
// there (EEXIST); a link at the name is never followed (ELOOP).
int createForWriting(const char* path, bool exclusive);
// Opens (and, where it may, creates) the file a folder lock is taken on:
// writable, or read-only for a folder that cannot be written; no link followed.
int openForLocking(const char* path, bool writable);
// The folder itself, to force the changes of its entries to the disk.
int openFolder(const char* path);

long readSome(int handle, void* dest, std::size_t size);
long writeSome(int handle, const void* data, std::size_t size);
// Forces what was written (for a folder, its entries) to lasting storage.
int flush(int handle);
// The handle is let go even when this fails.
int close(int handle);
// Whether the open handle is a regular file, and which one.
int describe(int handle, Kind& kind, Identity& identity);

// The entry at the name (Kind Link for a link, not what it leads to); ENOENT when none.
int describeEntry(const char* path, Kind& kind, Identity& identity);
// What the name leads to, following links (a folder is Other).
int describeTarget(const char* path, Kind& kind, Identity& identity);

// Puts the file at from in the place of to in one step, replacing what was there.
int replace(const char* from, const char* to);
int remove(const char* path);
// A second name for the file; where the volume has no hard links, fails with
// EPERM, EXDEV, EMLINK, ENOTSUP, EOPNOTSUPP or ENOSYS.
int link(const char* from, const char* to);

// An exclusive lock on the open file, refused at once (EWOULDBLOCK) while
// another process holds one; let go when the handle is closed or the process ends.
int tryLock(int handle);

}  // namespace files
