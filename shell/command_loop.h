#pragma once
// The one loop of the game: a key, the first matching command, a short pause.

#include <span>
#include <string>
#include <string_view>

struct Command {
    std::string_view key;
    void (*run)(const std::string& keyText);
};

// The table in the order it is tested; the first row whose key matches runs.
std::span<const Command> commandTable();

// One column of the help screen: its text column and its lines, top to bottom.
struct HelpColumn {
    int column;
    std::span<const std::string_view> lines;
};
std::span<const HelpColumn> helpColumns();

// Runs the command bound to the key, if any; an empty key matches nothing.
void dispatchCommand(const std::string& keyText);

// One pass for a key already read: dispatch, the 10 ms pause, the end test
// (the window's close button asks whether to save first).
void commandPass(const std::string& keyText);

[[noreturn]] void runCommandLoop();
