/*
 * Maps each call onto one POSIX system call and passes its result and errno through unchanged, so
 * callers deal with EINTR and short transfers themselves. The three describe calls differ only in
 * the stat variant they use and share the helpers that turn its answer into a kind and an
 * identity. Every open sets O_CLOEXEC, so no handle, nor a lock held through it, passes into a
 * program started later.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace files {

namespace {

constexpr mode_t kFileMode = 0644;

Identity identityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Link can come only from lstat, since stat and fstat report on what was reached or opened.
Kind kindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return Kind::File;
    return S_ISLNK(info.st_mode) ? Kind::Link : Kind::Other;
}

}  // namespace

int openForReading(const char* path, bool followLink) {
    // Non-blocking, so that a pipe in the file's place cannot stall the game.
    return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
}

int createForWriting(const char* path, bool exclusive) {
    // Either O_EXCL or O_TRUNC is set, so an exclusive call cannot empty a file that exists.
    return ::open(path, O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  kFileMode);
}

int openForLocking(const char* path, bool writable) {
    constexpr int kNoFollow = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    return writable ? ::open(path, O_RDWR | O_CREAT | kNoFollow, kFileMode) : ::open(path, O_RDONLY | kNoFollow);
}

int openFolder(const char* path) { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

long readSome(int handle, void* dest, std::size_t size) { return static_cast<long>(::read(handle, dest, size)); }

long writeSome(int handle, const void* data, std::size_t size) {
    return static_cast<long>(::write(handle, data, size));
}

int flush(int handle) { return ::fsync(handle); }

int close(int handle) { return ::close(handle); }

int describe(int handle, Kind& kind, Identity& identity) {
    struct stat info {};
    if (::fstat(handle, &info) != 0) return -1;
    kind = kindOf(info);
    identity = identityOf(info);
    return 0;
}

int describeEntry(const char* path, Kind& kind, Identity& identity) {
    struct stat info {};
    if (::lstat(path, &info) != 0) return -1;
    kind = kindOf(info);
    identity = identityOf(info);
    return 0;
}

int describeTarget(const char* path, Kind& kind, Identity& identity) {
    struct stat info {};
    if (::stat(path, &info) != 0) return -1;
    kind = kindOf(info);
    identity = identityOf(info);
    return 0;
}

// When both names are already links to one file, rename succeeds and leaves both in place.
int replace(const char* from, const char* to) { return ::rename(from, to); }

int remove(const char* path) { return ::unlink(path); }

int link(const char* from, const char* to) { return ::link(from, to); }

// The lock belongs to the open, so a second open of the file in the same process is refused too.
int tryLock(int handle) { return ::flock(handle, LOCK_EX | LOCK_NB); }

}  // namespace files
