/*
 * Pins the one-line text and colour shown for items, and the lookups that turn numeric codes into
 * names. Each table entry builds an item by hand from its category, type, name and words, so
 * nothing here depends on random generation. The text is checked once as a returned string and
 * once as printed on the screen, with a deliberately odd pen colour showing whether a call changed
 * the pen.
 */
#include "catalog/describe.h"

#include <initializer_list>
#include <utility>

#include "display/messages.h"
#include "test_support.h"

namespace {

// Adds nothing to the shared setup; it gives these tests a suite name of their own.
class ItemDescription : public GameTest {};

namespace J = word::jewel;
namespace P = word::potion;
namespace W = word::weapon;
namespace A = word::armor;
namespace S = word::shield;

}  // namespace

TEST_F(ItemDescription, TextAndColourOfEveryKind) {
    using C = std::uint32_t;
    struct Case {
        Item item;
        std::string text;
        C color;
    };
    // A leading star marks an item not yet evaluated and hides its details, curse included: the
    // second Gold Necklace has a modifier of -9 and shows neither that nor "Cursed". An evaluated
    // potion tells of its curse through the effect name, "Decrease" for "Improve", and not by a
    // suffix. Armor and shields show defenseMod but leave out defenseMagic. A light of type 53
    // gets no turn count even with 500 turns left.
    const Case cases[] = {
        {made(4, 401, "Ruby Ring", {}), "* Ruby Ring", 0x00CED1},
        {made(4, 401, "Ruby Ring", {{J::evaluated, 1}, {J::bonusKind, 1}, {J::modifier, 3}}), "Ruby Ring (Str +3)",
         0x00CED1},
        {made(4, 401, "Ruby Ring", {{J::evaluated, 1}, {J::cursed, 1}, {J::bonusKind, 1}, {J::modifier, -3}}),
         "Ruby Ring (Str -3) Cursed", 0x00CED1},
        {made(4, 408, "Copper Ring", {{J::evaluated, 1}}), "Copper Ring (No effect +0)", 0x00CED1},
        {made(2, 206, "Gold Necklace", {{J::evaluated, 1}, {J::bonusKind, 30}, {J::modifier, -1}}),
         "Gold Necklace (Magic Attack -1)", 0x00C78C},
        {made(2, 206, "Gold Necklace", {{J::cursed, 1}, {J::bonusKind, 30}, {J::modifier, -9}}), "* Gold Necklace",
         0x00C78C},
        {made(3, 301, "Red Potion", {}), "* Red Potion", 0xE3701A},
        {made(3, 301, "Red Potion", {{P::evaluated, 1}, {P::effect, 1}, {P::modifier, 4}}),
         "Red Potion of Improve Str (+4)", 0xE3701A},
        {made(3, 301, "Red Potion", {{P::evaluated, 1}, {P::cursed, 1}, {P::effect, 1}, {P::modifier, -4}}),
         "Red Potion of Decrease Str (-4)", 0xE3701A},
        {made(5, 501, "Wand", {{word::wand::evaluated, 1}, {word::wand::charges, 7}, {word::wand::damage, 12}}),
         "Wand (Chg: 7, Dam: 12)", 0xC0C0C0},
        {made(6, 601, "Club", {{W::evaluated, 1}, {W::toHitMod, 1}}), "Club (+1, +0)", 0xFFD700},
        {made(6, 602, "War Club", {{W::evaluated, 1}, {W::cursed, 1}, {W::toHitMod, -2}, {W::damageMod, -1}}),
         "War Club (-2, -1) Cursed", 0xFFD700},
        {made(7, 707, "Plate Armor",
              {{A::evaluated, 1}, {A::armorClass, 8}, {A::defenseMod, 30}, {A::defenseMagic, 70}}),
         "Plate Armor AC: 8 (+30)", 0x00C957},
        {made(7, 701, " Leather Armor", {}), "* Leather Armor", 0x00C957},
        {made(10, 805, "Chain shld",
              {{S::evaluated, 1}, {S::cursed, 1}, {S::armorClass, -6}, {S::defenseMod, -2}, {S::defenseMagic, -5}}),
         "Chain shld AC: -6 (-2) Cursed", 0x20B2AA},
        {made(8, 52, "Torch", {{word::light::turnsLeft, 500}}), "Torch (500 turns)", 0xFFFF00},
        {made(8, 53, "Odd Light", {{word::light::turnsLeft, 500}}), "Odd Light", 0xFFFF00},
        {made(9, 72, "Arrows", {{word::ammunition::count, 15}}), "Arrows (15)", 0xFF0000},
        {made(1, 101, "Hunk of meat", {{word::supply::evaluated, 1}, {word::supply::healthValue, 25}}),
         "Hunk of meat (25 health)", 0xFA8072},
        {made(1, 105, "Bag of coins", {{word::supply::quantity, 40}}), "* Bag of coins", 0xFA8072},
        {made(11, 1022, "Scroll", {}), "* Scroll", 0xD2B48C},
        {made(11, 1022, "Scroll", {{word::scroll::evaluated, 1}}), "Scroll of Teleport", 0xD2B48C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Two colours that no item uses, so any change of pen made by describeItem or itemColor
        // would be visible in the printed "x".
        setColor(0x123456, 0x654321);
        EXPECT_EQ(describeItem(c.item), c.text);
        EXPECT_EQ(itemColor(c.item), c.color);
        locate(1, 1);
        print("x");
        EXPECT_EQ(screenCell(1, 1).fg, 0x123456u) << "describing is not drawing";
        locate(1, 1);
        printItemDescription(c.item);
        EXPECT_EQ(screenCell(1, 1).fg, c.color);
        EXPECT_EQ(screenCell(1, 1).bg, 0x000000u);
        // The screen row is wider than the text, so only its beginning is compared.
        EXPECT_EQ(screenRow(1).substr(0, c.text.size()), c.text);
    }
}

// An empty description must print nothing and keep the pen. The "x" printed afterwards lands on
// column 1 in the old colour, which shows both at once.
TEST_F(ItemDescription, NothingToDescribeLeavesTheColourAlone) {
    // Category 0 means no item even though name and words are still filled in, and the crown has
    // no description of its own.
    const Item leftovers[] = {
        made(0, 601, "Club", {{W::evaluated, 1}}), made(ItemCategory::Crown, 0, "", {}),
        made(11, 1099, "Scroll", {{word::scroll::evaluated, 1}}),  // no title for that number
    };
    for (const Item& item : leftovers) {
        setColor(0x123456, 0x000000);
        EXPECT_EQ(describeItem(item), "");
        locate(1, 1);
        printItemDescription(item);
        print("x");
        EXPECT_EQ(screenCell(1, 1).fg, 0x123456u);
    }
    // An item without a colour of its own gets white.
    EXPECT_EQ(itemColor(leftovers[1]), 0xFFFFFFu);
}

TEST_F(ItemDescription, NameTablesAnswerEmptyOutsideTheirCodes) {
    struct Case {
        std::string got, expected;
    };
    // Bonus kinds outside 1 to 31 read as "No effect", whereas an unknown potion effect, scroll
    // title or weapon skill gives an empty string. The curse picks the other name for the same
    // potion code: effect 7 is "Health" or, cursed, "Damage".
    const Case cases[] = {
        {bonusKindName(made(4, 401, "", {{J::bonusKind, 0}})), "No effect"},
        {bonusKindName(made(4, 401, "", {{J::bonusKind, 32}})), "No effect"},
        {bonusKindName(made(4, 401, "", {{J::bonusKind, 18}})), "Cbt Aware"},
        {potionEffectName(made(3, 301, "", {{P::effect, 7}})), "Health"},
        {potionEffectName(made(3, 301, "", {{P::effect, 7}, {P::cursed, 1}})), "Damage"},
        {potionEffectName(made(3, 301, "", {{P::effect, 6}, {P::cursed, 1}})), "Decrease Vis"},
        {potionEffectName(made(3, 301, "", {{P::effect, 8}})), ""},
        {scrollTitle(made(11, 1001, "", {})), "Scroll of Healing"},
        {scrollTitle(made(11, 1023, "", {})), ""},
        {weaponSkillName(made(6, 649, "", {{W::skill, 8}})), "Crossbow"},
        {weaponSkillName(made(6, 649, "", {{W::skill, 0}})), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}
