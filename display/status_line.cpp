#include "display/status_line.h"

void drawStatusLines() {}
