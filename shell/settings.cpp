/*
 * Holds the global settings and returns records, settings, messages and screen to their starting
 * state.
 */
#include "shell/settings.h"

#include "display/messages.h"
#include "shell/platform/screen.h"
#include "state/records.h"

Settings settings;

void resetProgramState() {
    resetRecords();
    settings = Settings{};
    clearMessageHistory();
    resetScreen();
}
