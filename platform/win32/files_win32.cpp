// The save files' calls on Windows, on the calls that keep their promises
// there: FlushFileBuffers for a durable write, MoveFileExW with write-through
// for the replace (ReplaceFileW is two renames with a moment of no file), hard
// links where the volume has them, LockFileEx for the folder's lock. Names are
// UTF-8 in the game and UTF-16 here; every file is opened in binary.

#include <windows.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/files.h"
#include "platform/win32/wide_text.h"

namespace files {

namespace {

// What the game holds open at once is a handful; the slots turn its int handles into the system's.
struct Slot {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool folder = false;
};
std::array<Slot, 32> slots;

// Every other program may read, write, rename and delete alongside, as on Linux:
// the game's own open files must never stand in the way of its renames.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_TOO_MANY_LINKS: return EMLINK;
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED: return ENOTSUP;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
        default: return EIO;
    }
}

int failWith(DWORD error) {
    errno = errnoOf(error);
    return -1;
}

int failed() { return failWith(GetLastError()); }

Slot* slotOf(int handle) {
    if (handle < 0 || handle >= static_cast<int>(slots.size()) || slots[handle].handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return nullptr;
    }
    return &slots[static_cast<std::size_t>(handle)];
}

int keep(HANDLE handle, bool folder) {
    if (handle == INVALID_HANDLE_VALUE) return failed();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].handle != INVALID_HANDLE_VALUE) continue;
        slots[i] = {handle, folder};
        return static_cast<int>(i);
    }
    CloseHandle(handle);
    errno = EMFILE;
    return -1;
}

// A reparse point (a symbolic link or junction) is what a link is on Linux.
bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

HANDLE openHandle(const char* path, DWORD access, DWORD disposition, DWORD flags) {
    return CreateFileW(wideText(path).c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
}

// Opens without following a reparse point, and refuses one (ELOOP) as O_NOFOLLOW does.
int openNotFollowing(const char* path, DWORD access, DWORD disposition) {
    const HANDLE h = openHandle(path, access, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder at the name is refused as access denied; POSIX calls it what it is.
        const DWORD attributes = GetFileAttributesW(wideText(path).c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
            return -1;
        }
        return failWith(error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(h, &info) && isLink(info.dwFileAttributes)) {
        CloseHandle(h);
        errno = ELOOP;
        return -1;
    }
    return keep(h, false);
}

Identity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | static_cast<std::uint64_t>(info.nFileIndexLow)};
}

Kind kindOf(DWORD attributes) {
    if (isLink(attributes)) return Kind::Link;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ? Kind::Other : Kind::File;
}

}  // namespace

int openForReading(const char* path, bool followLink) {
    if (!followLink) return openNotFollowing(path, GENERIC_READ, OPEN_EXISTING);
    // Backup semantics let a folder open too, so that describe calls it no file instead of failing.
    return keep(openHandle(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS),
                false);
}

int createForWriting(const char* path, bool exclusive) {
    const DWORD attributes = GetFileAttributesW(wideText(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && isLink(attributes)) {
        errno = ELOOP;
        return -1;
    }
    return openNotFollowing(path, GENERIC_WRITE, exclusive ? CREATE_NEW : CREATE_ALWAYS);
}

int openForLocking(const char* path, bool writable) {
    return openNotFollowing(path, writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                            writable ? OPEN_ALWAYS : OPEN_EXISTING);
}

int openFolder(const char* path) {
    return keep(openHandle(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS), true);
}

long readSome(int handle, void* dest, std::size_t size) {
    const Slot* slot = slotOf(handle);
    if (slot == nullptr) return -1;
    DWORD done = 0;
    const DWORD asked = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(slot->handle, dest, asked, &done, nullptr)) return failed();
    return static_cast<long>(done);
}

long writeSome(int handle, const void* data, std::size_t size) {
    const Slot* slot = slotOf(handle);
    if (slot == nullptr) return -1;
    DWORD done = 0;
    const DWORD asked = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(slot->handle, data, asked, &done, nullptr)) return failed();
    return static_cast<long>(done);
}

int flush(int handle) {
    const Slot* slot = slotOf(handle);
    if (slot == nullptr) return -1;
    // A folder's entries are written through by the replace itself, and a
    // folder's handle cannot be flushed: nothing is left to force.
    if (slot->folder) return 0;
    return FlushFileBuffers(slot->handle) ? 0 : failed();
}

int close(int handle) {
    Slot* slot = slotOf(handle);
    if (slot == nullptr) return -1;
    const BOOL closed = CloseHandle(slot->handle);
    *slot = Slot{};
    return closed ? 0 : failed();
}

int describe(int handle, Kind& kind, Identity& identity) {
    const Slot* slot = slotOf(handle);
    if (slot == nullptr) return -1;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(slot->handle, &info)) return failed();
    // A console, pipe or printer opened by its name is no file either.
    kind = GetFileType(slot->handle) == FILE_TYPE_DISK ? kindOf(info.dwFileAttributes) : Kind::Other;
    identity = identityOf(info);
    return 0;
}

namespace {

// What stands at a path, opened with flags that say whether a link is followed.
int describePath(const char* path, DWORD flags, Kind& kind, Identity& identity) {
    const HANDLE h = openHandle(path, 0, OPEN_EXISTING, flags);
    if (h == INVALID_HANDLE_VALUE) return failed();
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info);
    const DWORD error = GetLastError();
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    if (!known) return failWith(error);
    kind = disk ? kindOf(info.dwFileAttributes) : Kind::Other;
    identity = identityOf(info);
    return 0;
}

}  // namespace

int describeEntry(const char* path, Kind& kind, Identity& identity) {
    return describePath(path, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, kind, identity);
}

int describeTarget(const char* path, Kind& kind, Identity& identity) {
    return describePath(path, FILE_FLAG_BACKUP_SEMANTICS, kind, identity);
}

int replace(const char* from, const char* to) {
    const std::wstring source = wideText(from), target = wideText(to);
    // A virus scanner or an indexer that has the file open refuses the replace
    // for a moment (access denied); it is tried again a few times, waiting longer each time.
    constexpr int kTries = 6;
    DWORD wait = 10;
    for (int attempt = 1;; ++attempt, wait *= 2) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED || attempt == kTries) return failWith(error);
        Sleep(wait);
    }
}

int remove(const char* path) { return DeleteFileW(wideText(path).c_str()) ? 0 : failed(); }

int link(const char* from, const char* to) {
    if (CreateHardLinkW(wideText(to).c_str(), wideText(from).c_str(), nullptr)) return 0;
    const DWORD error = GetLastError();
    // FAT and many network shares have no hard links, and say so in one of these ways.
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_NOT_SAME_DEVICE) {
        errno = ENOTSUP;
        return -1;
    }
    return failWith(error);
}

int tryLock(int handle) {
    const Slot* slot = slotOf(handle);
    if (slot == nullptr) return -1;
    OVERLAPPED at{};
    // One byte past the end of an empty file: the lock keeps nobody from reading it.
    if (LockFileEx(slot->handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
        errno = EWOULDBLOCK;
        return -1;
    }
    return failWith(error);
}

}  // namespace files
