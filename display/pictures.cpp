#include "display/pictures.h"

#include "display/messages.h"

void drawTitlePicture() {}
void drawDeathScreen() {}
void drawVictoryScreen() {}
void playerDies() {}
void escapeCheck() { postMessage("The way is magically barred."); }
