#include "platform/win32/win32_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/key_texts.h"
#include "platform/screen.h"
#include "platform/win32/wide_text.h"

namespace {

constexpr wchar_t kWindowClass[] = L"Gravemire";
// The icon resource of the executable (shell/gravemire.rc).
constexpr int kIconResource = 1;
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr int kDefaultDpi = 96;
// The most window pixels one stretch draws: Wine stretches through a buffer of that size.
constexpr int kBandBytes = 256 * 1024;

// Where they exist (Windows 10 and later), the calls that know each monitor's DPI.
using SetContextCall = BOOL(WINAPI*)(HANDLE);
using AdjustForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using DpiForWindowCall = UINT(WINAPI*)(HWND);

template <typename Call>
Call user32Call(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 == nullptr ? nullptr : reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

// Each monitor's own DPI, so that Windows never stretches (and blurs) the window.
void becomeDpiAware() {
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, which older headers lack.
    const HANDLE perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
    if (const auto setContext = user32Call<SetContextCall>("SetProcessDpiAwarenessContext"))
        if (setContext(perMonitorV2)) return;
    SetProcessDPIAware();
}

[[noreturn]] void fail(std::string_view what) {
    const DWORD error = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string why = text != nullptr ? utf8Text(text) : "error " + std::to_string(error);
    if (text != nullptr) LocalFree(text);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
    throw Win32Error(std::string(what) + ": " + why);
}

// The icon drawn from its pixels, at the size given.
HICON iconOf(const Win32Icon& icon) {
    if (icon.size < 1 ||
        icon.pixels.size() != static_cast<std::size_t>(icon.size) * static_cast<std::size_t>(icon.size))
        return nullptr;
    // 0xAARRGGBB words are the DIB's BGRA bytes, top row first with a negative height.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = icon.size;
    header.bV5Height = -icon.size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr) return nullptr;
    std::memcpy(bits, icon.pixels.data(), icon.pixels.size() * sizeof(std::uint32_t));
    const HBITMAP mask = CreateBitmap(icon.size, icon.size, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    const HICON made = CreateIconIndirect(&info);
    DeleteObject(colour);
    if (mask != nullptr) DeleteObject(mask);
    return made;
}

// The monitor under the mouse pointer, where the player is looking.
HMONITOR monitorInUse() {
    POINT pointer{0, 0};
    GetCursorPos(&pointer);
    return MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY);
}

}  // namespace

int windowScale(int workWidth, int workHeight, int frameWidth, int frameHeight) {
    const auto fits = [&](long long scale) {
        return kPageWidth * scale + frameWidth <= workWidth && kPageHeight * scale + frameHeight <= workHeight;
    };
    int scale = 1;
    while (fits(scale + 1)) ++scale;
    return scale;
}

Win32Backend::Win32Backend(const Win32Icon& icon) : instance_(GetModuleHandleW(nullptr)) {
    QueryPerformanceFrequency(&frequency_);
    becomeDpiAware();
    openWindow(icon);
}

Win32Backend::~Win32Backend() {
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassW(kWindowClass, instance_);
    if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
    if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

SIZE Win32Backend::frameFor(int clientWidth, int clientHeight) const {
    RECT r{0, 0, clientWidth, clientHeight};
    const auto adjust = user32Call<AdjustForDpiCall>("AdjustWindowRectExForDpi");
    const auto dpiOf = user32Call<DpiForWindowCall>("GetDpiForWindow");
    if (adjust != nullptr && dpiOf != nullptr && window_ != nullptr) {
        adjust(&r, kWindowedStyle, FALSE, 0, dpiOf(window_));
    } else {
        AdjustWindowRectEx(&r, kWindowedStyle, FALSE, 0);
    }
    return {r.right - r.left, r.bottom - r.top};
}

void Win32Backend::openWindow(const Win32Icon& icon) {
    const HICON resourceIcon = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    bigIcon_ = iconOf(icon);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // A device context of the window's own, kept: no fetching and giving back one for every present.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance_;
    windowClass.hIcon = resourceIcon != nullptr ? resourceIcon : bigIcon_;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0) fail("cannot open the game window");

    // Made at its smallest first, then sized for its monitor at that monitor's DPI.
    window_ = CreateWindowExW(0, kWindowClass, L"", kWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT, kPageWidth,
                              kPageHeight, nullptr, nullptr, instance_, this);
    if (window_ == nullptr) fail("cannot open the game window");
    if (resourceIcon == nullptr && bigIcon_ != nullptr) {
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(bigIcon_));
    }

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT work{0, 0, kPageWidth, kPageHeight};
    if (GetMonitorInfoW(monitorInUse(), &monitor)) work = monitor.rcWork;
    const int workW = work.right - work.left, workH = work.bottom - work.top;
    const SIZE frame = frameFor(0, 0);
    const int scale = windowScale(workW, workH, frame.cx, frame.cy);
    const SIZE size = frameFor(kPageWidth * scale, kPageHeight * scale);
    const int x = work.left + std::max(0, (workW - static_cast<int>(size.cx)) / 2);
    const int y = work.top + std::max(0, (workH - static_cast<int>(size.cy)) / 2);
    SetWindowPos(window_, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
}

LRESULT CALLBACK Win32Backend::windowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Backend*>(reinterpret_cast<const CREATESTRUCTW*>(l)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // The first WM_GETMINMAXINFO comes before WM_NCCREATE, with no game yet to ask.
    auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self == nullptr ? DefWindowProcW(window, message, w, l) : self->handle(message, w, l);
}

LRESULT Win32Backend::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CLOSE: queueKeys(std::string(key::Close)); return 0;
        case WM_ERASEBKGND: return 1;  // painted whole in WM_PAINT, without a flash of white
        case WM_PAINT: paint(); return 0;
        case WM_SIZE: InvalidateRect(window_, nullptr, FALSE); return 0;
        case WM_GETMINMAXINFO: {
            if (fullscreen_) break;
            const SIZE smallest = frameFor(kPageWidth, kPageHeight);
            auto* limits = reinterpret_cast<MINMAXINFO*>(l);
            limits->ptMinTrackSize = {smallest.cx, smallest.cy};
            return 0;
        }
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(l);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const Win32KeyDown k{static_cast<unsigned>(w), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                                 (l & (1 << 29)) != 0, (l & (1 << 30)) != 0};
            if (isFullscreenToggle(k)) {
                toggleFullscreen();
                return 0;
            }
            const std::string text = translateKeyDown(k);
            queueKeys(text);
            // F10 alone would open the (absent) menu and swallow the next key; Alt+F4 still closes.
            if (message == WM_SYSKEYDOWN && text.empty() && !(w == VK_RETURN && k.alt)) break;
            return 0;
        }
        case WM_CHAR: queueKeys(typed_.add(static_cast<std::uint16_t>(w))); return 0;
        case WM_SYSCHAR:
            if (w == '\r') return 0;  // Alt+Enter, already handled: no beep
            break;
        default: break;
    }
    return DefWindowProcW(window_, message, w, l);
}

void Win32Backend::setTitle(std::string_view title) { SetWindowTextW(window_, wideText(cp437ToUtf8(title)).c_str()); }

void Win32Backend::pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            queueKeys(std::string(key::Close));
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::string Win32Backend::pollKey() {
    if (keys_.empty()) pumpMessages();
    if (keys_.empty()) return "";
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

void Win32Backend::waitForKey() {
    pumpMessages();
    while (keys_.empty()) {
        // Returns as soon as anything is queued for the thread, seen or not.
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        pumpMessages();
    }
}

void Win32Backend::sleepMs(int ms) {
    // The window keeps answering (repaints, moves) while the game sleeps.
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(std::max(ms, 0));
    for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(until - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        pumpMessages();
    }
}

bool Win32Backend::waitForKeyFor(int ms) {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(std::max(ms, 0));
    pumpMessages();
    for (ULONGLONG now = GetTickCount64(); keys_.empty() && now < until; now = GetTickCount64()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(until - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        pumpMessages();
    }
    return !keys_.empty();
}

double Win32Backend::timerSeconds() {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    const auto c = static_cast<unsigned long long>(count.QuadPart);
    const auto f = static_cast<unsigned long long>(frequency_.QuadPart > 0 ? frequency_.QuadPart : 1);
    // Split so the fraction keeps its precision however long the machine has run.
    return static_cast<double>(c / f) + static_cast<double>(c % f) / static_cast<double>(f);
}

void Win32Backend::queueKeys(const std::string& keys) { queueKeyTexts(keys_, keys); }

RECT Win32Backend::pagePlacement() const {
    RECT client{0, 0, 0, 0};
    GetClientRect(window_, &client);
    const int outW = client.right, outH = client.bottom;
    const int scale = std::min(outW / kPageWidth, outH / kPageHeight);
    int w = kPageWidth * scale;
    int h = kPageHeight * scale;
    // Only full screen on a display smaller than the page shrinks it.
    if (scale < 1) {
        w = std::min(outW, outH * kPageWidth / kPageHeight);
        h = w * kPageHeight / kPageWidth;
    }
    const int x = (outW - w) / 2, y = (outH - h) / 2;
    return {x, y, x + w, y + h};
}

void Win32Backend::showRegions(HDC target, std::span<const PageRegion> regions) {
    if (shown_ == nullptr) return;
    const RECT placed = pagePlacement();
    const int w = placed.right - placed.left, h = placed.bottom - placed.top;
    if (w <= 0 || h <= 0) return;  // minimised
    // Nearest pixel: each page pixel a sharp square of window pixels.
    SetStretchBltMode(target, COLORONCOLOR);
    if (w < kPageWidth) {
        showBand(target, {0, 0, kPageWidth, kPageHeight}, placed);
        return;
    }
    const int scale = w / kPageWidth;
    for (const PageRegion& r : regions) {
        const int x = std::clamp(r.x, 0, kPageWidth), y = std::clamp(r.y, 0, kPageHeight);
        const int width = std::clamp(r.width, 0, kPageWidth - x), height = std::clamp(r.height, 0, kPageHeight - y);
        if (width == 0) continue;
        // In bands: Wine keeps the biggest stretch buffer it has had, and the
        // whole window at scale 2 would take 4.7 MB.
        const int rows = std::max(1, kBandBytes / (width * scale * scale * static_cast<int>(sizeof(std::uint32_t))));
        for (int top = y; top < y + height; top += rows) {
            const int band = std::min(rows, y + height - top);
            const int left = placed.left + x * scale, down = placed.top + top * scale;
            showBand(target, {x, top, width, band}, {left, down, left + width * scale, down + band * scale});
        }
    }
}

void Win32Backend::showBand(HDC target, const PageRegion& band, const RECT& onto) {
    // The band's rows alone, as a whole top-down bitmap: a part of a taller
    // top-down one would have its rows counted from the bottom under Wine.
    BITMAPINFO rows{};
    rows.bmiHeader.biSize = sizeof rows.bmiHeader;
    rows.bmiHeader.biWidth = kPageWidth;
    rows.bmiHeader.biHeight = -band.height;
    rows.bmiHeader.biPlanes = 1;
    rows.bmiHeader.biBitCount = 32;  // the page's 0xRRGGBB words are the bitmap's pixels as they are
    rows.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(target, onto.left, onto.top, onto.right - onto.left, onto.bottom - onto.top, band.x, 0, band.width,
                  band.height, shown_->data() + static_cast<std::size_t>(band.y) * kPageWidth, &rows, DIB_RGB_COLORS,
                  SRCCOPY);
}

void Win32Backend::present(const PagePixels& shown, std::span<const PageRegion> changed) {
    shown_ = &shown;
    if (windowDc_ == nullptr) windowDc_ = GetDC(window_);
    if (windowDc_ == nullptr) return;
    showRegions(windowDc_, changed);
    // What GDI batched goes to the screen now, before the game waits.
    GdiFlush();
}

void Win32Backend::paint() {
    PAINTSTRUCT ps;
    const HDC target = BeginPaint(window_, &ps);
    if (target == nullptr) return;
    constexpr PageRegion kWholePage{0, 0, kPageWidth, kPageHeight};
    showRegions(target, {&kWholePage, 1});
    // The bars round the page, black. Drawn as boxes: a clip set here would
    // stay on the window's own device context and cut every later present.
    const RECT placed = pagePlacement();
    RECT client{};
    GetClientRect(window_, &client);
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (shown_ == nullptr) FillRect(target, &placed, black);  // no page yet: black, as the game's first screen starts
    const RECT bars[] = {{0, 0, client.right, placed.top},
                         {0, placed.bottom, client.right, client.bottom},
                         {0, placed.top, placed.left, placed.bottom},
                         {placed.right, placed.top, client.right, placed.bottom}};
    for (const RECT& bar : bars)
        if (bar.right > bar.left && bar.bottom > bar.top) FillRect(target, &bar, black);
    EndPaint(window_, &ps);
}

void Win32Backend::toggleFullscreen() {
    if (!fullscreen_) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        windowedPlace_.length = sizeof windowedPlace_;
        if (!GetWindowPlacement(window_, &windowedPlace_) ||
            !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor))
            return;
        windowedStyle_ = GetWindowLongPtrW(window_, GWL_STYLE);
        fullscreen_ = true;
        SetWindowLongPtrW(window_, GWL_STYLE, (windowedStyle_ & ~static_cast<LONG_PTR>(kWindowedStyle)) | WS_POPUP);
        const RECT& r = monitor.rcMonitor;
        SetWindowPos(window_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        fullscreen_ = false;
        SetWindowLongPtrW(window_, GWL_STYLE, windowedStyle_);
        SetWindowPlacement(window_, &windowedPlace_);
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    }
    InvalidateRect(window_, nullptr, FALSE);
}
