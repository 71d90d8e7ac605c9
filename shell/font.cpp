/*
 * Fills 256 glyphs on first use, all alike but 32, left blank.
 */
#include "shell/font.h"
const GlyphRows& fontGlyph(std::uint8_t code) { static GlyphRows g[256]; static bool init=false; if(!init){for(int i=0;i<256;i++){g[i]={0x7E,0x42,0x42,0x42,0x42,0x42,0x7E,0}; } g[32]={}; init=true;} return g[code]; }
