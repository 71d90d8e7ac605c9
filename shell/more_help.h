#pragma once
// The second help screen (F1): what the game has beyond the commands of the
// "?" screen, in that screen's style.

#include <array>
#include <string_view>

// Its lines, one every other row from row 4; an empty one leaves its row blank.
inline constexpr std::array<std::string_view, 14> kMoreHelpLines{
    "Shift+Arrows/Numpad: Run until something calls for you",
    "Ctrl+P : Message history, the last 500 messages",
    "F1 : Show these commands",
    "Alt+Enter : Toggle full screen",
    "Close button : Save and quit, quit, or play on",
    "keys.conf : Your own keys, in $XDG_CONFIG_HOME/gravemire/",
    "            (~/.config/gravemire/ when that is not set)",
    "",
    "Command line:",
    "--seed N : Play from seed N; the same keys play the same game",
    "--help : Show the usage and where the game is saved",
    "--version : Show the version",
    "",
    "A run stops at a monster, a message, a hit, a door, an item, stairs or a key.",
};

// Shows the screen over the one in view until a key is pressed, then gives that screen back.
void showMoreHelp();
