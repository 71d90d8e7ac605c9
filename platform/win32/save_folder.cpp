#include "platform/win32/save_folder.h"

#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win32/wide_text.h"

namespace {

constexpr wchar_t kFolderName[] = L"Gravemire";

std::string systemText(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string why = text != nullptr ? utf8Text(text) : "error " + std::to_string(error);
    if (text != nullptr) LocalFree(text);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ' || why.back() == '.'))
        why.pop_back();
    return why;
}

}  // namespace

bool enterSaveFolder(std::string& problem) {
    wchar_t* appData = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &appData))) {
        CoTaskMemFree(appData);
        problem = "Windows names no application data folder (%APPDATA%) for this user";
        return false;
    }
    const std::wstring folder = std::wstring(appData) + L"\\" + kFolderName;
    CoTaskMemFree(appData);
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
