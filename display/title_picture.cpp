#include "display/title_picture.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "display/pictures.h"

namespace {

// The art is drawn with stand-ins so that it stays readable here:
// a space is the transparent "X", '<' is the gold 0xAE, '-' the pale 0xA9,
// 'a' is 0xA6 and '|' is 0xD0. Every other character is itself.
constexpr std::array<std::string_view, kTitlePictureRows> kTitleArt{
    "  7  (   7      .          '          Q                '           (   7  (  ",
    "   7 ( 7(              .         -    <    -   .                    7( 7 (   ",
    " (  7(7J (7                 Q        <<<        Q              '  (7 J(7(  7 ",
    "  (  !7J7          Q        <     '<<<<<<<'     <        Q          (J(!  7  ",
    "   ( !W7           <       <<<    <<<<<<<<<    <<<       <        .  (W! 7   ",
    "    7!W!   . -    <<<    <<<<<<< <<<<<<<<<<< <<<<<<<    <<<    -     !W!(    ",
    "     #W         <<<<<<< <<<<<<<<<<<<<<<<<<<<<<<<<<<<< <<<<<<<         W#     ",
    "     MW         ---------------------------------------------         WM     ",
    "     #W         <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<         W#     ",
    "    %MW     -   <<<<QQ<<<<<<QQ<<<<<<QQ<<<<<<QQ<<<<<<QQ<<<<<<<   -     WM%    ",
    "    #@W#        <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<        #W@#    ",
    "   %@WM#        ---------------------------------------------        #MW@%   ",
    ".,'|,.'||,,.' .,'.,'. ,.'.,'. ,.'.,'.,.' .,'.,'. ,.'.,'. ,.'.,' .,||'.,|'.,  ",
    " = =  = = ==  = <<=<<<<<<<<=<<<<<<<<=<<<<<<<<=<<<<<<<<=<<<<<<         =      ",
    " = === =a  =    =============================================   =    ==   == ",
    " = =      =     <<<< <<<< <<<< <<<< <<<< <<<< <<<< <<<< <<<< ===  =   a ==   ",
    "  ||       =     <<<=<=  =<<=<<    <=<<<=<    <<=<<    <=<<<== = =   =  =    ",
    "    a      =  =   <=< = =  =<<  =   <<<=<   = ==<<   =  <<<   || = = =     = ",
    "             =||  =<       =<        <=<   = = =<        <  =  =   a =       ",
    "   == =    a =     '  =     '      == <  ==     '  =a   ='        =  =       ",
    "==   =   =  =           =a       |    Q   =     = =          ==       = a =  ",
    "        =  =           ==    =      ==       ||     =   ==     =           = ",
    "!'(!'  !('!%' '!(  !' '(!  '!%'  !(' '  !'( '!  !%' '(!  '!(' !  '(! '!%'(!  ",
    "%(!$%!(%$A!%C(!$%'!(%$!%(C!$%!(A%$!(%$C!%(!$%!(A%$!(%!$C%(!$%!A(%$!(%!C$%(!$%",
    "#%@$#C%@3#$%@5#%A$@#%C@7$#%@#3$%@#A$%#@5%$#@C%$#@7#$%@3#%$@A#%$@#5%$@C#%@$#7%",
    "@#M%@W#$M@A#W%@M#$@W%#M@C%W#@M$#W@%M#3@W$#M%@W#7@M$%W#@M#%A@W$#M%@W#@5M$#W%@M",
    "W@#M@WM#@W#M@W@#MW@#M@W#M@#WM@#W@M#@WM@#W@M#W@#M@W#M@#WM@W#@M#W@M@#WM@#W@M#@W",
};

struct StandIn {
    char drawn;
    std::uint8_t glyph;
};

constexpr std::array<StandIn, 5> kStandIns{{
    {' ', 'X'},
    {'<', 0xAE},
    {'-', 0xA9},
    {'a', 0xA6},
    {'|', 0xD0},
}};

// The characters the title picture may be drawn with, "X" included.
constexpr std::string_view kTitleCharacters = "!#$%'(*,.357=ACJMQW@X\xA6\xA9\xAE\xD0";

struct GlyphColour {
    std::uint8_t glyph;
    std::uint32_t colour;
};

// Every character not listed is drawn in kTitleGreen.
constexpr std::array<GlyphColour, 3> kTitleColours{{
    {0xAE, 0xFFD700},
    {0xA9, 0xFFFFE0},
    {'Q', 0xFF6347},
}};

constexpr char glyphOf(char drawn) {
    for (const StandIn& s : kStandIns)
        if (s.drawn == drawn) return static_cast<char>(s.glyph);
    return drawn;
}

// The picture text: every row of glyphs followed by the row-end code.
using PictureText = std::array<char, kTitlePictureRows * (kTitlePictureWidth + 1)>;

constexpr PictureText kTitleText = [] {
    PictureText out{};
    std::size_t at = 0;
    for (const std::string_view row : kTitleArt) {
        for (std::size_t c = 0; c < kTitlePictureWidth; ++c) out[at++] = glyphOf(row[c]);
        out[at++] = kPictureRowEnd;
    }
    return out;
}();

constexpr bool isWellFormed() {
    for (const std::string_view row : kTitleArt)
        if (row.size() != kTitlePictureWidth) return false;
    for (std::size_t at = 0; at < kTitleText.size(); ++at) {
        const bool rowEnds = at % (kTitlePictureWidth + 1) == kTitlePictureWidth;
        if (rowEnds != (kTitleText[at] == kPictureRowEnd)) return false;
        if (!rowEnds && kTitleCharacters.find(kTitleText[at]) == std::string_view::npos) return false;
    }
    return true;
}
static_assert(isWellFormed(), "every row is 77 characters of the title's own character set");

}  // namespace

std::string_view titlePictureText() { return {kTitleText.data(), kTitleText.size()}; }

std::uint32_t titleColour(std::uint8_t glyph) {
    for (const GlyphColour& g : kTitleColours)
        if (g.glyph == glyph) return g.colour;
    return kTitleGreen;
}
