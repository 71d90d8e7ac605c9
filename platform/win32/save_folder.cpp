/*
 * Finds the user's roaming data folder, makes the game's folder in it and turns that into the
 * working directory of the whole process. Relative file names resolve there only after
 * enterSaveFolder has succeeded. It stops at the first step that fails and leaves the problem text
 * untouched on success.
 */
#include "platform/win32/save_folder.h"

#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win32/wide_text.h"

namespace {

constexpr wchar_t kFolderName[] = L"Gravemire";

using KnownFolderCall = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);

// The user's application data folder, "" when Windows names none. The shell
// is loaded for this one call and let go again: kept, it and the libraries it
// brings were 1.5 MB of the game's memory under Wine.
std::wstring roamingAppData() {
    const HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell == nullptr) return L"";
    std::wstring path;
    const auto known =
        reinterpret_cast<KnownFolderCall>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath")));
    wchar_t* found = nullptr;
    if (known != nullptr && SUCCEEDED(known(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &found)) &&
        found != nullptr)
        path = found;
    // The shell's string must be freed even when the call failed; null is allowed, and path
    // already holds its own copy.
    CoTaskMemFree(found);
    FreeLibrary(shell);
    return path;
}

std::string systemText(DWORD error) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores its own buffer's address in text; if it finds no
    // message, text stays null and the number is reported.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string why = text != nullptr ? utf8Text(text) : "error " + std::to_string(error);
    if (text != nullptr) LocalFree(text);
    // "Access is denied.\r\n" becomes "Access is denied", which keeps the problem on one line.
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ' || why.back() == '.'))
        why.pop_back();
    return why;
}

}  // namespace

bool enterSaveFolder(std::string& problem) {
    const std::wstring appData = roamingAppData();
    if (appData.empty()) {
        problem = "Windows names no application data folder (%APPDATA%) for this user";
        return false;
    }
    const std::wstring folder = appData + L"\\" + kFolderName;
    // A plain file of this name also passes as already existing; SetCurrentDirectoryW then fails
    // and reports it.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        const DWORD error = GetLastError();
        problem = "cannot make the save folder " + utf8Text(folder) + ": " + systemText(error);
        return false;
    }
    if (!SetCurrentDirectoryW(folder.c_str())) {
        const DWORD error = GetLastError();
        problem = "cannot open the save folder " + utf8Text(folder) + ": " + systemText(error);
        return false;
    }
    return true;
}
