#pragma once
// The game in the window or the terminal as a player runs it: every game
// recorded into the save folder's recordings/ and entered in the list of games
// played when it ends; and a recording replayed on the same back ends, which
// may be taken over.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/recording/recording_file.h"

inline constexpr char kRecordingsFolder[] = "recordings";

// Runs a new game on the installed back end, recorded; returns the exit code.
int playRecordedGame(std::optional<std::uint32_t> seed);

// Replays the recording on the installed back end under the viewer's
// controls. The replay writes nothing into the save folder (the working
// directory); a game taken over plays on there, recorded as a game of its own.
int replayInWindow(Recording recording, const std::string& name);
