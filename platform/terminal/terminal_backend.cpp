/*
 * Runs the game in a text terminal: it switches the terminal to raw modes and the alternate
 * screen, turns input bytes into keys, and writes out what the screen object returns for each
 * page. Signal handlers only set flags and write a byte to a pipe, or give the terminal back
 * before the program ends; the flags are acted on in ordinary code, when a key is polled or waited
 * for. Waiting polls standard input and that pipe together, so a resize or hang-up interrupts it.
 * A hang-up is final: it is reported once as a key, and waiting again after that throws.
 */
#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/terminal/terminal_colors.h"
#include "platform/terminal/terminfo.h"

namespace {

// What the signal handlers share with the back end: only what a handler may
// touch (flags, a descriptor, the saved modes, a fixed text).
volatile std::sig_atomic_t hangUpSignalled = 0;
volatile std::sig_atomic_t resizeSignalled = 0;
// 1 from just before the modes change until they are given back, so giving back twice does
// nothing.
volatile std::sig_atomic_t terminalTaken = 0;
int wakeRead = -1;
int wakeWrite = -1;
termios savedModes{};

// The alternate screen, the cursor hidden, no autowrap (a cell in the last
// column must not scroll the screen), the keypad in application mode, and the
// terminal's title kept to be given back.
constexpr std::string_view kTake = "\x1B[22;0t\x1B[?1049h\x1B[?25l\x1B[?7l\x1B=";
constexpr std::string_view kGiveBack = "\x1B[0m\x1B[?7h\x1B>\x1B[?25h\x1B[?1049l\x1B[23;0t";

// SIGHUP is not among these: it reaches the game as a key, so the game can still act on it.
constexpr std::array kEndingSignals{SIGTERM, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A write may take only part of the data, so the rest is offered again until all is out or the
// terminal fails.
void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a terminal gone takes no more
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: write and tcsetattr only.
void giveBackTerminal() {
    if (terminalTaken == 0) return;
    // Cleared before the writes, so that an ending signal arriving during them does not start the
    // whole sequence over.
    terminalTaken = 0;
    writeAll(STDOUT_FILENO, kGiveBack.data(), kGiveBack.size());
    tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

// The pipe does not block: when it is full the byte is lost, but the unread ones still wake the
// poll. errno is kept because the handler may run between a failed call and the check of its
// errno.
void wake() {
    const char byte = 0;
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

// The handlers are reset on entry (SA_RESETHAND): raising the signal again
// ends the program as it would have ended without the game.
void onEndingSignal(int signal) {
    giveBackTerminal();
    std::raise(signal);
}

void onHangUp(int) {
    hangUpSignalled = 1;
    wake();
}

void onResize(int) {
    resizeSignalled = 1;
    wake();
}

void handle(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

ColorDepth detectColorDepth() {
    const TerminfoColors entry = terminfoColors(STDOUT_FILENO);
    return colorDepthOf(std::getenv("COLORTERM"), entry.colors, entry.rgb);
}

}  // namespace

bool TerminalBackend::available() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

// Everything that throws here comes before the handlers are installed and the modes changed, so a
// failed start leaves the terminal as it was.
TerminalBackend::TerminalBackend(BlockRules rules) : screen_(detectColorDepth(), std::move(rules)) {
    if (!available()) throw TerminalError("standard input and output are not a terminal");
    if (tcgetattr(STDIN_FILENO, &savedModes) != 0) throw TerminalError("cannot read the terminal's modes");
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) throw TerminalError("cannot make a pipe for signals");
    wakeRead = pipe[0];
    wakeWrite = pipe[1];
    hangUpSignalled = 0;
    resizeSignalled = 0;

    // SA_NODEFER leaves the signal unblocked inside its own handler, so the second raise takes
    // effect at once.
    for (const int signal : kEndingSignals) handle(signal, onEndingSignal, SA_RESETHAND | SA_NODEFER);
    handle(SIGHUP, onHangUp, SA_RESTART);
    handle(SIGWINCH, onResize, SA_RESTART);
    // A terminal gone answers writes with an error, not with the end of the program.
    handle(SIGPIPE, SIG_IGN, 0);

    termios raw = savedModes;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    // Without ISIG, Ctrl+C and its like arrive as bytes to be read, not as signals; without
    // ICANON, bytes arrive without waiting for the end of a line.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Set before the modes change, so that a signal between these steps still restores them.
    terminalTaken = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    send(std::string(kTake));
    resize();
}

TerminalBackend::~TerminalBackend() {
    giveBackTerminal();
    // The handlers go before the pipe is closed, so that none writes to a closed descriptor.
    for (const int signal : kEndingSignals) handle(signal, SIG_DFL, 0);
    handle(SIGHUP, SIG_DFL, 0);
    handle(SIGWINCH, SIG_DFL, 0);
    handle(SIGPIPE, SIG_DFL, 0);
    ::close(wakeRead);
    ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

void TerminalBackend::send(const std::string& bytes) {
    if (!bytes.empty()) writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

double TerminalBackend::nowMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

void TerminalBackend::resize() {
    winsize size{};
    // Some terminals report no size or zeros; 80 by 24 stands in then.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        size.ws_col = 80;
        size.ws_row = 24;
    }
    send(screen_.resize(size.ws_col, size.ws_row, shown_));
}

void TerminalBackend::setTitle(std::string_view title) {
    std::string text;
    // A control character in the title could end the escape sequence early. The unsigned
    // comparison keeps UTF-8 bytes from 0x80 up.
    for (const char c : cp437ToUtf8(title))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
    send("\x1B]2;" + text + "\x07");
}

void TerminalBackend::answerSignals() {
    // The handlers set their flag before they write to the pipe: with no flag
    // set there is nothing to take from it.
    if (hangUpSignalled == 0 && resizeSignalled == 0) return;
    char drained[64];
    // Drained before the flags are read: a signal arriving later leaves a fresh byte, which wakes
    // the next poll.
    while (::read(wakeRead, drained, sizeof drained) > 0) {}
    if (hangUpSignalled != 0) hungUp_ = true;
    if (resizeSignalled != 0) {
        // Cleared before resizing, so that another change of size during the redraw is not lost.
        resizeSignalled = 0;
        if (!hungUp_) resize();
    }
}

// With readable set, the caller's poll has already found input and the first look is skipped.
// Later rounds poll first, since a read with VMIN at 1 would block on an empty terminal.
void TerminalBackend::readTerminal(bool readable) {
    for (;;) {
        if (!readable) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (::poll(&input, 1, 0) <= 0) return;
            if ((input.revents & POLLIN) == 0) {
                // Hung up or closed, with nothing left to read.
                if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp_ = true;
                return;
            }
        }
        readable = false;
        std::array<char, 4096> bytes{};
        const ssize_t n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            hungUp_ = true;
            return;
        }
        const bool wasWaiting = keys_.waiting();
        keys_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)));
        // The clock starts only when the waiting begins; further bytes that leave it waiting do
        // not put the deadline off.
        if (keys_.waiting() && !wasWaiting) escapeDeadlineMs_ = nowMs() + kEscapeWaitMs;
        // A read that did not fill the buffer has emptied the input.
        if (static_cast<std::size_t>(n) < bytes.size()) return;
    }
}

void TerminalBackend::giveUpWaitingWhenDue() {
    if (keys_.waiting() && nowMs() >= escapeDeadlineMs_) keys_.giveUpWaiting();
}

std::string TerminalBackend::pollKey() {
    answerSignals();
    if (!hungUp_ && !keys_.hasKey()) {
        readTerminal(false);
        giveUpWaitingWhenDue();
    }
    if (hungUp_) {
        if (hangUpGiven_) return "";
        // Keys typed before the line dropped would act with nobody to see them.
        hangUpGiven_ = true;
        keys_.clear();
        return std::string(key::HangUp);
    }
    return keys_.take();
}

void TerminalBackend::waitForKey() { waitUntil(-1); }

bool TerminalBackend::waitForKeyFor(int ms) { return waitUntil(nowMs() + std::max(ms, 0)); }

// A negative deadline waits without limit. True means pollKey has something to give, be it a key
// or the hang-up not yet reported.
bool TerminalBackend::waitUntil(double deadlineMs) {
    for (;;) {
        answerSignals();
        if (hungUp_) {
            if (hangUpGiven_) throw TerminalHangUp{};
            return true;
        }
        if (keys_.hasKey()) return true;
        const double now = nowMs();
        if (deadlineMs >= 0 && now >= deadlineMs) return false;
        // Rounded up so that poll does not wake just before the deadline: with 12.3 ms left, 13.3
        // is cut to 13.
        int timeout = deadlineMs >= 0 ? std::max(1, static_cast<int>(deadlineMs - now + 1)) : -1;
        if (keys_.waiting()) {
            // The deadline may have passed since the last look; at least 1 keeps the timeout from
            // turning negative, which would wait forever.
            const int escape = std::max(1, static_cast<int>(escapeDeadlineMs_ - now + 1));
            timeout = timeout < 0 ? escape : std::min(timeout, escape);
        }
        std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {wakeRead, POLLIN, 0}}};
        const int ready = ::poll(watched.data(), watched.size(), timeout);
        if (ready < 0 && errno != EINTR) hungUp_ = true;  // nothing left to wait on
        if (ready > 0 && (watched[0].revents & POLLIN) != 0) {
            readTerminal(true);
        } else if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            hungUp_ = true;
        }
        giveUpWaitingWhenDue();
    }
}

void TerminalBackend::sleepMs(int ms) {
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    if (ms <= 0) return;
    // nanosleep leaves the remaining time in left, so a signal does not cut the sleep short.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

double TerminalBackend::timerSeconds() { return nowMs() / 1000.0; }

void TerminalBackend::presentPage(const Page& shown, std::span<const PageRegion> changed) {
    // Kept even after a hang-up. A resize redraws from this pointer, so the page must stay valid
    // until the next present.
    shown_ = &shown;
    if (hungUp_) return;
    send(screen_.update(shown, changed));
}
