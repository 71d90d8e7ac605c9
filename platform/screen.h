#pragma once
// Text-grid and pixel services on two 640x480 pages, shared by every back end.
// Rows and columns are 1-based text cells of the 80x60 grid; pixels are 0-based.
// All text is CP437 bytes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

struct TextCell {
    std::uint8_t glyph = ' ';
    std::uint32_t fg = 0xFFFFFF;
    std::uint32_t bg = 0x000000;
};

struct Page {
    PagePixels pixels{};
    // What was last printed into each cell, so a page can be read back as text.
    std::array<TextCell, kTextColumns * kTextRows> cells{};
    // Text rows where pixels were also drawn one by one (lines, boxes, pixel
    // rows) since the page was last cleared: only there do the cells not tell
    // what the pixels show.
    std::array<bool, kTextRows> pixelDrawn{};
    // The screen services' own account of what each cell's pixels show now.
    // Printing and clearing write only cells; the cells that differ from this
    // are painted when the pixels are next wanted, so a screen drawn again
    // costs pixels only where it changed.
    std::array<TextCell, kTextColumns * kTextRows> painted{};
};

// Whether a cell (0-based row and column) shows pixels drawn one by one
// there since text was last put in it, so that its text does not tell what it shows.
bool cellShowsDrawnPixels(const Page& p, int row, int column);

// Thrown by endProgram and caught in main: the one way the program ends.
struct ProgramExit {
    int code;
};

void setColor(std::uint32_t fg, std::uint32_t bg);
void clearScreen();
void locate(int row, int column);
void print(std::string_view text);
void printNumber(int value);  // leading space when value >= 0
int cursorRow();
int cursorColumn();

void drawLine(int x1, int y1, int x2, int y2, std::uint32_t color);
void drawBox(int x1, int y1, int x2, int y2, std::uint32_t color);
void fillBox(int x1, int y1, int x2, int y2, std::uint32_t color);
// Pixels from (x, y) rightwards, one colour each, clipped to the page; text
// cells under them are not marked (no caller covers a whole cell this way).
void drawPixelRow(int x, int y, std::span<const std::uint32_t> colors);
// A box of pixels from (x, y), width of them a row, row after row: the same as
// a drawPixelRow for each row, but a cell the box covers whole is not painted
// from its text first.
void drawPixelBox(int x, int y, int width, std::span<const std::uint32_t> colors);

void setWorkPage(int page);
void setVisiblePage(int page);
void copyPage(int from, int to);
const Page& page(int index);
// Boxes that hold every pixel in which two pages differ: bands of neighbouring
// rows, each no wider than its differences. Text rows drawn only as glyphs are
// compared by their cells.
std::vector<PageRegion> changedRegions(const Page& before, const Page& after);
int visiblePageIndex();
int workPageIndex();

// Every key read goes through the key translation below (the player's key map);
// the *Typed reads are for screens that read text, where a character stands for itself.
std::string inkey();    // key text without waiting, "" when none
void waitKey();         // blocks until a key is queued, does not take it
void drainKeys();       // reads and discards keys until none is waiting
std::string readKey();  // the next key, blocking until one is pressed
void waitAnyKey();      // "press any key": blocks for a key, then discards all waiting
std::string inkeyTyped();
std::string readTypedKey();
// For a screen whose first key must be one pressed after the player saw it:
// shows the page, drops the keys waiting (the window system's too) and those
// pressed in the next ms milliseconds, then blocks until a key is queued and
// leaves it there.
void waitKeyPressedAfter(int ms);
void sleepMs(int ms);
double timerSeconds();
std::string readLine(std::string_view prompt);  // reads keys as typed
// What the game reads for a key the back end gave, "" for none: the key map
// (key_map.h) installs itself here. Without one every key stands for itself.
using KeyTranslation = std::string (*)(std::string_view keyText, bool asTyped);
void setKeyTranslation(KeyTranslation translation);
// The back end's next key as the game reads it, through the key translation;
// what a recording keeps, so that a replay needs no key map.
std::string pollTranslatedKey(bool asTyped);

[[noreturn]] void endProgram(int code);

// Resets colours, cursor and both pages to black; for start-up and tests.
void resetScreen();

// The visible page as text, rows joined by '\n', CP437 shown as UTF-8.
std::string screenText();
std::string screenText(const Page& p);
// One row of the visible page (1-based) as CP437 bytes, trailing spaces kept.
std::string screenRow(int row);
TextCell screenCell(int row, int column);

// The colours most screens share.
namespace color {
inline constexpr std::uint32_t White = 0xFFFFFF, Black = 0x000000, Yellow = 0xFFFF00;
}  // namespace color

// Key texts of the extended keys.
namespace key {
inline constexpr std::string_view Up = "\xFFH", Down = "\xFFP", Left = "\xFFK", Right = "\xFFM";
inline constexpr std::string_view Home = "\xFFG", End = "\xFFO", PgUp = "\xFFI", PgDn = "\xFFQ";
inline constexpr std::string_view Insert = "\xFFR", Delete = "\xFFS";
inline constexpr std::string_view F11 = "\xFFW", F12 = "\xFFX", Close = "\xFFk";
inline constexpr std::string_view Esc = "\x1B", Enter = "\r", Backspace = "\b";
std::string function(int n);  // F1..F12

// Keys the game adds beyond the classic keyboard. A direction with Shift runs;
// its text is the old keyboard's code for that key with Ctrl, which no command
// of the classic table reads. Ctrl+P (its control character) shows the message
// history.
inline constexpr std::string_view RunUp = "\xFF\x8D", RunDown = "\xFF\x91", RunLeft = "\xFFs", RunRight = "\xFFt";
inline constexpr std::string_view RunHome = "\xFFw", RunEnd = "\xFFu", RunPgUp = "\xFF\x84", RunPgDn = "\xFFv";
inline constexpr std::string_view History = "\x10";
// The player's terminal hung up: nobody is left to answer a question.
inline constexpr std::string_view HangUp = "\xFFh";
// The run key of a step key (Up gives RunUp, and so on), or "" for any other key.
std::string_view runKeyOf(std::string_view stepKey);
}  // namespace key
