/*
 * Offers one message to each outlet in turn, moving on when a handle is unusable or a write to it
 * fails. Text that reached a file only in part is therefore repeated whole at the next outlet.
 */
#include "platform/win32/console.h"

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace {

bool usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN; }

// The console of the program that started the game, opened once.
HANDLE parentConsole() {
    // A failed attach is remembered too, so it is not tried again on later calls.
    static const HANDLE console = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return INVALID_HANDLE_VALUE;
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }();
    return console;
}

bool writeTo(HANDLE h, std::string_view utf8) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console, which then gets UTF-16 and so does not depend on
    // its code page.
    if (GetConsoleMode(h, &mode)) {
        const std::wstring wide = wideText(utf8);
        DWORD written = 0;
        return WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }
    // A file or pipe takes the bytes as they are, line ends as on Linux.
    while (!utf8.empty()) {
        // One call may take only part; zero bytes count as failure, or the loop could spin
        // forever.
        DWORD written = 0;
        if (!WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) || written == 0)
            return false;
        utf8.remove_prefix(written);
    }
    return true;
}

}  // namespace

void tellOnConsole(std::string_view utf8, bool error) {
    const HANDLE standard = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (usable(standard) && writeTo(standard, utf8)) return;
    const HANDLE console = parentConsole();
    if (usable(console) && writeTo(console, utf8)) return;
    MessageBoxW(nullptr, wideText(utf8).c_str(), L"Gravemire 1.0", error ? MB_ICONERROR | MB_OK : MB_OK);
}
