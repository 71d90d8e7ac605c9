// What any window costs under Wine, for bench/wine_window.sh to set beside the
// game: a Win32 program that only opens a window of the game's title with a
// client area of 640 x 480 times the scale given (default 1), paints it black
// and waits for messages. Built by the benchmark with the cross compiler:
//
//   x86_64-w64-mingw32-g++-win32 -Os -s -static -mwindows bench/wine_window/bare_window.cpp
//   wine a.exe [SCALE]

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace {

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(window, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &ps);
        return 0;
    }
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
    const int scale = std::max(1, std::atoi(arguments));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"Bare";
    RegisterClassW(&windowClass);
    RECT r{0, 0, 640 * scale, 480 * scale};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    const HWND window = CreateWindowW(L"Bare", L"Gravemire 1.0", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left,
                                      r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
