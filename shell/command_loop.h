#pragma once
// The one loop of the game: a key, the first matching command, a short pause.

#include <span>
#include <string>
#include <string_view>

// The help screen's two columns of lines, by their text column; None leaves a row off it.
namespace HelpColumn {
inline constexpr int None = 0, Left = 2, Right = 36;
}  // namespace HelpColumn

// One command: its key, what it runs (nullptr: nothing here), its line on the
// help screen, and its line in the key table of the docs and the manual page:
// the key as a player names it (none: a printable key names itself) and what
// it does (none: a key kept off the table).
struct Command {
    std::string_view key;
    void (*run)(const std::string& keyText);
    int helpColumn;
    std::string_view help;
    std::string_view keyName;
    std::string_view does;
};

// The table in the order it is tested; the first row whose key matches runs.
std::span<const Command> commandTable();

// The key as the key table names it.
std::string_view keyNameOf(const Command& c);

// The commands' help lines, column by column, until a key is pressed.
void showHelpScreen();

// Runs the command bound to the key, if any; an empty key matches nothing.
void dispatchCommand(const std::string& keyText);

// One pass for a key already read: dispatch, the 10 ms pause, the end test
// (the window's close button asks whether to save first).
void commandPass(const std::string& keyText);

[[noreturn]] void runCommandLoop();

// Called each time the loop is about to read a command, with the main screen
// shown: a front end learns there where the player stands. nullptr: nothing.
void setBeforeCommandKey(void (*hook)());
