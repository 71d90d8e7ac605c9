/*
 * Keeps the two closing pictures as rows of characters and gives out, for each, one finished text
 * and the colour of a character. The texts are made from the rows while the program is built, and
 * the static_asserts test the art at the same time, so a slip stops the build instead of spoiling
 * the screen. Nothing here changes at run time, so the functions can be called in any order.
 */
#include "display/end_pictures.h"

#include <array>
#include <string_view>

#include "display/picture_art.h"

namespace {

// A space is the transparent "X"; every other character is itself.
constexpr std::array<std::string_view, kDeathPictureRows> kDeathArt{
    "                                                                              ",
    "'                       . '                                     ..            ",
    "                                      '                            '..        ",
    "             '                    7A7                                ''..     ",
    "                    7A7        .                        ' .           '''.    ",
    "'           '       '                                   .       . .    '''.   ",
    "               .                                                 '     '''..  ",
    "                            7A7                   '                    ''''.  ",
    "                .               '                       '             ''''..  ",
    "                   '               JJJJJJJJ                          '''''.   ",
    "                               JJJJ%$$$$%$$JJJJ      .             ''''''.'   ",
    "                   '         JJ$%$$$$%$$$$%$$$$JJ     ..'       '''''''..     ",
    "            '              JJ====================JJ      ..'''''''''..        ",
    "              ?           JJ$$$%$$$$%$$$$%$$$$%$$$JJ         ..... .          ",
    "   '        77           JJ$%$$$$%$$$C  C$$%$$$$%$$JJ                         ",
    " ?        77 '          JJ$$$$%$$$$%$C  C$$$$%$$$$%$JJ                        ",
    "  ((    JJ              JJ========CCCC  CCCC========JJ                        ",
    "  ? ((  JJ              J$$$$%$$$$          %$$$$%$$$J                        ",
    "   (( ((JJ              J$%$$$$%$$CCCC  CCCC$$%$$$$%$J         .              ",
    "     (( JJ       7?     J$$$%$$$$%$$$C  C$$%$$$$%$$$$J              '         ",
    "  .    ((J     77       J============C  C============J     .          '       ",
    "        JJ   77      '  J$$%$$$$%$$$$C  C$%$$$$%$$$$%J                        ",
    "        JJ 77           J$$$$%$$$$%$$C  C$$$%$$$$%$$$J                        ",
    "        JJ         '    J$%$$$$%$$$$%C  C%$$$$%$$$$%$J                        ",
    "  ?(    JJ   .          J============C  C============J      .    .            ",
    "    ((  JJ              J%$$$$%$$$$%$C  C$$$$%$$$$%$$J                        ",
    "      ((JJ          '   J$$%$$$$%$$$$C  C$%$$$$%$$$$%J                        ",
    "        JJ        '  .  J$$$$%$$$$%$$$$%$$$$%$$$$%$$$J                        ",
    "        JJ     7?       J============================J                        ",
    "        JJ   77         J$$$%$$$$%$$$$%$$$$%$$$$%$$$$J                        ",
    "        JJJ77           J%$$$$%$$$$%$$$$%$$$$%$$$$%$$J                        ",
    "        JJJ             J$$%$$$$%$$''''''''$$$$%$$$$%J                        ",
    "        JJJ             J========''''''''''''========J                        ",
    "        JJJ             J$%$$$$%'''  ''''  '''%$$$$%$J                        ",
    "        JJJ             J$$$%$$$'''  ''''  '''$$%$$$$J       !                ",
    "        JJJ             J%$$$$%$''''''' ''''''$$$$%$$J      =!=               ",
    "        JJJ             J========'''''  '''''========J    JJJJJJJ             ",
    "        JJJ             J$$$$%$$$$'' ' ' ' ''$$$$%$$$J    J=====J      !      ",
    "        JJJ             J$%$$$$%$$''''''''''$$%$$$$%$J    J=====J     =!=     ",
    "        JJJ             J$$$%$$$$%$$$$%$$$$%$$$$%$$$$J    J=====J   JJJJJJJ   ",
    "        JJJ             J============================J    J=====J   J=====J   ",
    "        JJJ             J$$%$$C$C$C$C%C$C$C$C$C%C$$$%J    J=====J   J=====J   ",
    "        JJJJ            J$$$$%$$$$%$$$$%$$$$%$$$$%$$$J    J=====J   J=====J   ",
    "        JJJJ    !  !  ! J$%$$$$CC$CC%CC$CC$CC$CC$$$%$J    J=====J   J=====J   ",
    "        JJJJ    ======= J============================J    J=====J   J=====J   ",
    "       JJJJ     !  !  ! J%$$$$%$$$$%$$$$%$$$$%$$$$%$$J    J=====J   J=====J   ",
    "       JJJJ     ======= J$$%$$$$%$$$$%$$$$%$$$$%$$$$%J    J=====J   J=====J   ",
    "       JJJJ     !  !  ! JJJJJJJJJJJJJJJJJJJJJJJJJJJJJJ    J=====J   J=====J   ",
    "...'''.,''...,..'',,.','%(%(%(%(%(%(%(%(%(%(%(%(%(%(%'',.'','',,',',..,,,,,,.,",
    "  .  ,  * ,, .. '. , ' %(%(%(%(%(%(%(%(%(%(%(%(%(%(%(% ,.   . .,,. ,, '      .",
    " ,   .,   . .  .  ,.' %(%(%(%(%(%(%(%(%(%(%(%(%(%(%(%(%.,,  ..,' ,,. ,.' .. ,,",
    " ,    .      ,,    , %(%(%(%(%(%(%(%(%(%(%(%(%(%(%(%(%(% , ' .* ,,.., ,,,   . ",
    "  .  ,..    ,,  ' ,.%(%(%(%(%(%(%(%(%(%(%(%(%(%(%(%(%(%(%',  ..*  , , ....  . ",
    ",..  .. ,   , ', . . ' . '   ,,,',,  , , .  ,  ,,* .  '  , ,  .  ,.. . . .. .,",
    "    .,  . ,'.. , .*.'. .  .,  ,,   ,.,.. ' ,.        ,,' ,,'. .  , ,,..   . , ",
    " , .     ,  , ,   ,  , , *  *,.     ,. '    .,  ..,.,  '.,  '*  . , ,,,,., .. ",
    ",,, .  ,'  ,.', ,'  ,,  .  , ,. ,    . '' '* '     '.    .,. ..  .  *. '    .,",
    " . ,,,,   '.,   ,,. ,'* , ,  ., ' ,, ,   ' ' .' . . .      ,, . ,..  ' ,  .. .",
};

// Colour goes by character alone, not by place, so changing a character in the art can also change
// its colour. The full stop and the apostrophe share one colour, while the comma among them in the
// ground has no row and takes kDeathGrey.
constexpr std::array<GlyphColour, 4> kDeathColours{{
    {'C', 0x2F4F4F},
    {'J', kDeathOlive},
    {'.', 0x808A87},
    {'\'', 0x808A87},
}};

// For the characters with no row above, such as '$', '%', '=' and '('.
constexpr std::uint32_t kDeathGrey = 0x696969;

// The length is a template argument because it must be fixed at build time, so the art is measured
// first and then turned into text. No character of this picture is replaced by another code, hence
// the empty list.
constexpr auto kDeathText = pictureText<pictureTextSize(kDeathArt)>(kDeathArt, std::array<StandIn, 0>{});

// Lowest and highest width are the same, so the columns stay in line. A row removed without
// lowering kDeathPictureRows is caught too: the array then ends in an empty string_view, whose
// width is 0.
static_assert(rowWidthsWithin(kDeathArt, kDeathPictureWidth, kDeathPictureWidth), "every row is 78 characters");
// Catches a mistyped character, for instance 'j' for 'J'. It works one way only: a listed
// character may be absent from the art, but a new one in the art must be added here.
static_assert(drawnOnlyWith(kDeathText, "!$%'(*,.37=?ACJ"), "the grave's own character set");

// A space is the transparent "X", 'a' is 0xA6 and '~' is 0xD0.
constexpr std::array<std::string_view, kVictoryPictureRows> kVictoryArt{
    "    +   +   +        .                           .         ,' ,  ,           ",
    "     ,  ,  ,                                                ,.,.,'                  ",
    "      ,.,.,                        ' .       +  +  +       '.,,,.                ",
    "      .,,,.        +  +  +                    ,.,.,       +,,,*,,,+   '       ",
    "    +,,,*,,,+       ,.,.,                     .,,,.         .,,,.                    ",
    "      .,,,.         .,,,.                    +,,*,,+        ,.,.,                 ",
    "      ,.,.,        +,,*,,+                    .,,,.        ,  ,  ,             ",
    "     ,  ,  ,  '     .,,,.                     ,.,.,       +   +   +                   ",
    "    +   +   +       ,.,.,          '         +  +  +                               ",
    "                   +  +  +                                                      ",
    "                                                                             ",
    "      '                            #                                                ",
    "                                  ###                                            ",
    "                         '         M       .                                  ",
    "                        #         M$M         #                      .               ",
    "   *                   ###        $$A '      ###      '            *              ",
    "  ***                   M        M$*$M        M           '       ***          ",
    "   *         #         M$M      M$*@*AM      MAM         #         *                  ",
    "  BBB       ###        $A$      $A$*A$$      A$$        ###       BBB              ",
    "   |         M        MA*$M   'MA$$A$$AM    M$*AM        M         |            ",
    "   |        MAM      MA*@*$M  MA$$A$$A$$M  M$*@*$M      M$M        |         ",
    "   |     ' 'A$$      A$$*$$A MA$$A$$A$$A$M $$A*$A$      $A$.       |                ",
    "   |       M$*AM    M$$A$$A$MA$$A$$A$$A$$AM$A$$A$$M    MA*$M       |             ",
    "   |      M$*@*$M  M$$A$$A$$A$$A$$A$$A$$A$$A$$A$$A$M  MA*@*$M      |          ",
    "   |      $$A*$A$MM$$A$$A$$A$$A$$A$$A$$A$$A$$A$$A$$AMMA$$*$$A      |                 ",
    "   |      $A$$A$$A$$A$$A$$A$$A$$A$$A$$A$$A$$A$$A$$A$$A$$A$$A$      |              ",
    "   |     =====================================================     |           ",
    "   |     QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ     |                  ",
    "   |     QQ#QQQ*QQQ#QQQ*QQQ#QQQ*QQQ#QQQ*QQQ#QQQ*QQQ#QQQ*QQQ#QQ     |               ",
    "   |     QQaQQQaQQQaQQQaQQQaQQQaQQQaQQQaQQQaQQQaQQQaQQQaQQQaQQ     |            ",
    "   |     QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ     |         ",
    "   |     =====================================================     |                ",
    "   | ,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,, |             ",
    "   |+,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,+|          ",
    "   |~,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,~|                 ",
    "   ||,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,||              ",
    "   |+  ,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,  +|           ",
    "   |         JJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJ         |                  ",
    "   |        J####5####5####5####5####5####5####5####5####5J        |               ",
    "   |       J####W####W####W####W####W####W####W####W####W##J       |            ",
    "   |      J7777777777777777777777777777777777777777777777777J      |         ",
    "   |     J####W####W####W####W####W####W####W####W####W####W#J     |                ",
    "   |    J####5####5####5####5####5####5####5####5####5####5###J    |             ",
    "   |   J7777777777777777777777777777777777777777777777777777777J   |          ",
    "   |  J####5####5####5####5####5####5####5####5####5####5####5##J  |                 ",
    "   | J####W####W####W####W####W####W####W####W####W####W####W####J |              ",
    "   |J7777777777777777777777777777777777777777777777777777777777777J|           ",
    "   |JJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJ|                  ",
};

// One plain character keeps a row as wide in the source as in the picture, where a written escape
// would take four places. In return, 'a' and '~' cannot be drawn as themselves in this picture.
constexpr std::array<StandIn, 2> kVictoryStandIns{{
    {'a', 0xA6},
    {'~', 0xD0},
}};

// Separate from the death colours because the same character differs between the pictures: 'J' is
// kDeathOlive there and 0xC77826 here, and '7' has a row only here. Each '#' gets 0xFFFAFA,
// wherever in the picture it stands.
constexpr std::array<GlyphColour, 8> kVictoryColours{{
    {',', 0xA020F0},
    {';', 0xA020F0},
    {'*', 0xFF8C00},
    {'7', 0xFFDAB9},
    {'J', 0xC77826},
    {'W', 0xBC8F8F},
    {'5', 0xD2B48C},
    {'#', 0xFFFAFA},
}};

// The replacements are made here, so a check on kVictoryText sees the final codes, while one on
// kVictoryArt sees the rows as typed.
constexpr auto kVictoryText = pictureText<pictureTextSize(kVictoryArt)>(kVictoryArt, kVictoryStandIns);

// The first character of a row is drawn in column 2.
constexpr bool blankBeyondLastDrawnColumn() {
    // Index 0 is column 2, so a last mark at index 67 lands in column 69. For a row of blanks
    // find_last_not_of gives npos, the largest std::size_t; adding 2 wraps round to 1, and the row
    // passes as it should.
    for (const std::string_view row : kVictoryArt)
        if (row.find_last_not_of(' ') + 2 > static_cast<std::size_t>(kVictoryLastDrawnColumn)) return false;
    return true;
}

// The rows differ in length, so this sets a range. The lower bound also fails a missing row, which
// would be an empty string_view.
static_assert(rowWidthsWithin(kVictoryArt, 77, 86), "rows of 77 to 86 characters");
// Completes the width check: a row may run on past kVictoryLastDrawnColumn, but only with blanks,
// so no mark lies beyond that column.
static_assert(blankBeyondLastDrawnColumn(), "rows end in transparent characters");
// Tested on the finished text, so the list has 0xA6 and 0xD0 but neither 'a' nor '~'. Keep the
// escapes last: a hex escape takes in all hex digits that follow, so an 'A' right behind the first
// would become part of its number.
static_assert(drawnOnlyWith(kVictoryText, "!#$%'(*+,.357=ABCJMQW|@\xA6\xD0"), "the crown's own character set");

}  // namespace

// The view points into kDeathText, which lives as long as the program, so a caller may keep it and
// frees nothing.
std::string_view deathPictureText() { return {kDeathText.data(), kDeathText.size()}; }

// 'C' gives 0x2F4F4F, while '=' has no row and gives kDeathGrey.
std::uint32_t deathColour(std::uint8_t glyph) { return classColour(kDeathColours, glyph, kDeathGrey); }

// Valid for the whole run, like the death text; read it by its length.
std::string_view victoryPictureText() { return {kVictoryText.data(), kVictoryText.size()}; }

// The parameter is unsigned so that 0xA6 arrives as 166, even where plain char is signed and holds
// that byte as -90. Characters with no row, such as 'M', '$' and '@', take kVictoryGold.
std::uint32_t victoryColour(std::uint8_t glyph) { return classColour(kVictoryColours, glyph, kVictoryGold); }
