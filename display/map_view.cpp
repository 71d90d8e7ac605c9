#include "display/map_view.h"

void refreshView() {}
void renderScreen() {}
std::string tileGlyph(int) { return "\x01"; }
std::uint32_t tileColor(int) { return 0xFFFFFF; }
std::string monsterGlyph(int) { return "\x01"; }
std::uint32_t monsterColor(int) { return 0xFF0000; }
void announceCell() {}
int viewTop(int) { return 0; }
