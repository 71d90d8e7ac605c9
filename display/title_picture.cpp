#include "display/title_picture.h"

#include <array>
#include <string_view>

#include "display/picture_art.h"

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

constexpr std::array<StandIn, 4> kStandIns{{
    {'<', 0xAE},
    {'-', 0xA9},
    {'a', 0xA6},
    {'|', 0xD0},
}};

// Every character not listed is drawn in kTitleGreen.
constexpr std::array<GlyphColour, 3> kTitleColours{{
    {0xAE, 0xFFD700},
    {0xA9, 0xFFFFE0},
    {'Q', 0xFF6347},
}};

// The size is a template argument and so is worked out from the art first; the text then fits its
// array exactly.
constexpr auto kTitleText = pictureText<pictureTextSize(kTitleArt)>(kTitleArt, kStandIns);

// The least and the greatest width are the same. Drawn from column 2, a row of 77 ends in column
// 78.
static_assert(rowWidthsWithin(kTitleArt, kTitlePictureWidth, kTitlePictureWidth), "every row is 77 characters");
// Add new characters before the hex codes: a digit or a letter A to F straight after one would be
// read as part of it.
static_assert(drawnOnlyWith(kTitleText, "!#$%'(*,.357=ACJMQW@\xA6\xA9\xAE\xD0"), "the title's own character set");

}  // namespace

// The view points into a constant that lives as long as the program, so it may be kept.
std::string_view titlePictureText() { return {kTitleText.data(), kTitleText.size()}; }

// Expects the code after replacement: 0xAE gives gold, while 'W' is not listed and falls back to
// green.
std::uint32_t titleColour(std::uint8_t glyph) { return classColour(kTitleColours, glyph, kTitleGreen); }
