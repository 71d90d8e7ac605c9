/*
 * Checks the random item generators in two ways. Sampling tests draw many items on the first and
 * last level and test each word against its bounds. Replay tests repeat the expected draws by hand
 * from the same seed and then compare the items byte by byte along with the next random number, so
 * the order and number of draws are fixed as well as the results. The remaining tests cover
 * unknown types, catalog lookups and the scattering of items over a level's floor. The level
 * number must be set before generating, since chances and ranges grow with depth.
 */
#include "catalog/item_catalog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "display/messages.h"
#include "test_support.h"

namespace {

class ItemGeneration : public GameTest {
protected:
    // The category has to be set before the call, because generateItem uses it to pick the
    // generator; the type id alone does not decide that.
    static Item generated(int category, int depth) {
        level.levelNumber = depth;
        Item item{};
        item.category = category;
        generateItem(randomTypeId(category), item);
        return item;
    }
};

// Samples per category and level. One draw says little about a range, while several hundred are
// likely to come near its ends.
constexpr int kSamples = 400;

using Check = std::function<void(const Item&, int depth)>;

// Pairs a category with the rule for its words. The check receives the depth because most bounds
// are multiples of it.
struct CategoryCase {
    const char* what;
    int category;
    Check check;
};

// Zero is accepted for cursed and uncursed weapons alike, since each modifier is drawn only if its
// chance succeeds.
void checkWeapon(const Item& w, int depth) {
    const int* p = w.props;
    // Dereferenced without a test because the sampled types come from randomTypeId and so have a
    // row.
    const catalog::WeaponRow& row = *weaponRow(w.typeId);
    EXPECT_EQ(p[word::weapon::damage], row.damage);  // a curse never touches the base damage
    EXPECT_GT(p[word::weapon::damage], 0);
    for (const int mod : {p[word::weapon::toHitMod], p[word::weapon::damageMod]}) {
        if (p[word::weapon::cursed] == 1) {
            EXPECT_TRUE(mod >= -depth && mod <= 0) << mod;
        } else {
            EXPECT_TRUE(mod >= 0 && mod <= depth) << mod;
            // The chance of a bonus is four percent per level, which reaches 100 on level 25, so
            // there a modifier of zero would be wrong.
            if (depth == 25) {
                EXPECT_GE(mod, 1);
            }
        }
    }
}

// Serves armor and shields through one set of word positions. The scale is the step of the
// bonuses: with 10 on level 25 a bonus runs from 10 to 250 in tens, with 1 it runs from 1 to 25.
void checkProtection(const Item& a, int depth, const catalog::ProtectionWords& at, int scale) {
    const int* p = a.props;
    for (const int mod : {p[at.defenseMod], p[at.defenseMagic], p[at.magicMod]}) {
        EXPECT_EQ(mod % scale, 0);
        if (p[at.cursed] == 1) {
            EXPECT_TRUE(mod >= -depth * scale && mod <= 0) << mod;
        } else {
            EXPECT_TRUE(mod >= 0 && mod <= depth * scale) << mod;
            if (depth == 25) {
                EXPECT_GE(mod, scale);
            }
        }
    }
    // A curse turns the armor class itself negative, whereas a cursed weapon keeps its base
    // damage.
    if (p[at.cursed] == 1) {
        EXPECT_LT(p[at.armorClass], 0);
    } else {
        EXPECT_GT(p[at.armorClass], 0);
    }
}

void checkJewel(const Item& j, int depth) {
    const int* p = j.props;
    const int difficulty = p[word::jewel::difficulty];
    // Difficulty reaches four times the depth, so 4 on level 1 and 100 on level 25. It also caps
    // the size of the jewel's modifier.
    EXPECT_TRUE(difficulty >= 1 && difficulty <= 4 * depth);
    if (p[word::jewel::cursed] == 1) {
        // A cursed jewel is always magic and never has a zero modifier, so the last branch below
        // deals with plain jewels only.
        EXPECT_EQ(p[word::jewel::magic], 1);
        EXPECT_TRUE(p[word::jewel::modifier] <= -1 && p[word::jewel::modifier] >= -difficulty);
    } else if (p[word::jewel::magic] == 1) {
        EXPECT_TRUE(p[word::jewel::modifier] >= 1 && p[word::jewel::modifier] <= difficulty);
    } else {
        EXPECT_LT(depth, 25) << "every uncursed jewel is magic on the last level";
        EXPECT_EQ(p[word::jewel::bonusKind], 0);
        EXPECT_EQ(p[word::jewel::modifier], 0);
    }
    if (p[word::jewel::magic] == 1) {
        EXPECT_TRUE(p[word::jewel::bonusKind] >= 1 && p[word::jewel::bonusKind] <= 31);
        EXPECT_EQ(p[word::jewel::expValue] % 10, 0);
        // Worth is a roll of at least 1 plus the difficulty, multiplied by ten for magic: with
        // difficulty 4 a magic jewel is worth at least 50 and a plain one at least 5.
        EXPECT_GE(p[word::jewel::expValue], 10 * (1 + difficulty));
    } else {
        EXPECT_GE(p[word::jewel::expValue], 1 + difficulty);
    }
    EXPECT_EQ(p[word::jewel::evaluated], 0);
}

void checkPotion(const Item& potion, int) {
    const int* p = potion.props;
    // Turns the modifier of a cursed potion positive, so one pair of bounds serves both signs. A
    // wrong sign fails the lower bound.
    const int size = p[word::potion::cursed] == 1 ? -p[word::potion::modifier] : p[word::potion::modifier];
    EXPECT_GE(size, 1);
    // Vision has its own limit of 5, whatever the difficulty. On level 1 it can therefore be
    // larger than the difficulty, which is at most 4.
    const int bound = p[word::potion::effect] == PotionEffect::Vision ? 5 : p[word::potion::difficulty];
    EXPECT_LE(size, bound);
    EXPECT_TRUE(p[word::potion::effect] >= 1 && p[word::potion::effect] <= 7);
}

void checkSupply(const Item& s, int depth) {
    const int* p = s.props;
    const int multiple = supplyRow(s.typeId)->coinMultiple;
    // A coin multiple of 0 marks food, which is already evaluated and restores health. The coin
    // rules below would divide by zero for it, hence the early return.
    if (multiple == 0) {
        EXPECT_EQ(p[word::supply::evaluated], 1);
        EXPECT_GT(p[word::supply::healthValue], 0);
        return;
    }
    EXPECT_EQ(p[word::supply::quantity] % multiple, 0);
    // With a multiple of 5 on level 25 the amount lies between 5 and 125 in steps of 5.
    EXPECT_TRUE(p[word::supply::quantity] >= multiple && p[word::supply::quantity] <= multiple * depth);
    if (depth == 1) {
        EXPECT_EQ(p[word::supply::quantity], multiple);
    }
    // Each coin weighs one unit, so the weight follows the amount drawn.
    EXPECT_EQ(p[word::supply::weight], p[word::supply::quantity]);
    EXPECT_EQ(p[word::supply::evaluated], 0);
}

}  // namespace

TEST_F(ItemGeneration, EveryCategoryStaysWithinItsBoundsOnTheFirstAndLastLevel) {
    const CategoryCase cases[] = {
        {"weapon", ItemCategory::Weapon, checkWeapon},
        {"armor", ItemCategory::Armor,
         [](const Item& a, int depth) { checkProtection(a, depth, catalog::kArmorWords, 10); }},
        {"shield", ItemCategory::Shield,
         [](const Item& a, int depth) { checkProtection(a, depth, catalog::kShieldWords, 1); }},
        {"necklace", ItemCategory::Necklace, checkJewel},
        {"ring", ItemCategory::Ring, checkJewel},
        {"potion", ItemCategory::Potion, checkPotion},
        {"supply", ItemCategory::Supply, checkSupply},
        {"wand", ItemCategory::Wand,
         [](const Item& w, int depth) {
             for (const int v : {w.props[word::wand::damage], w.props[word::wand::charges]})
                 EXPECT_TRUE(v >= 1 && v <= 4 * depth) << v;
         }},
        {"scroll", ItemCategory::Scroll,
         [](const Item& s, int) {
             // The modifier is 10 plus a roll from 1 to the difficulty, so 11 is the smallest
             // value possible.
             EXPECT_GE(s.props[word::scroll::modifier], 11);
             EXPECT_LE(s.props[word::scroll::modifier], s.props[word::scroll::difficulty] + 10);
             // The stored name gives no hint of the kind of scroll; that follows from the type id.
             EXPECT_EQ(itemName(s), "Scroll");
         }},
        {"light", ItemCategory::Light,
         [](const Item& l, int) {
             const catalog::LightRow& row = *lightRow(l.typeId);
             // Fuel is a roll from 100 to 500 times the row's multiple, so a multiple of 5 gives
             // 500 to 2500 turns.
             EXPECT_EQ(l.props[word::light::turnsLeft] % row.fuelMultiple, 0);
             EXPECT_GE(l.props[word::light::turnsLeft], 100 * row.fuelMultiple);
             EXPECT_LE(l.props[word::light::turnsLeft], 500 * row.fuelMultiple);
         }},
        {"ammunition", ItemCategory::Ammunition,
         [](const Item& a, int) {
             EXPECT_TRUE(a.props[word::ammunition::count] >= 10 && a.props[word::ammunition::count] <= 20);
         }},
    };
    for (const CategoryCase& c : cases) {
        for (const int depth : {1, 25}) {
            SCOPED_TRACE(std::string(c.what) + " on level " + std::to_string(depth));
            // Stops at the first bad sample instead of repeating the same failure hundreds of
            // times. The failure state lasts for the whole test, so later categories then draw
            // nothing.
            for (int i = 0; i < kSamples && !HasFailure(); ++i) {
                const Item item = generated(c.category, depth);
                // Must end the test on a mismatch, because the checks read the words by category
                // and look up rows that another category would not have.
                ASSERT_EQ(item.category, c.category);
                c.check(item, depth);
            }
        }
    }
}

TEST_F(ItemGeneration, CoinsOnTheFirstLevelAreTwoOrFive) {
    level.levelNumber = 1;
    // On level 1 the roll runs from 1 to 1, so the amount equals the coin multiple of the type: 2
    // for 104 and 5 for 105.
    for (const auto& [typeId, coins] : {std::pair{104, 2}, std::pair{105, 5}}) {
        Item item{};
        item.category = ItemCategory::Supply;
        item.typeId = typeId;
        generateSupply(item);
        EXPECT_EQ(item.props[word::supply::quantity], coins);
        EXPECT_EQ(item.props[word::supply::weight], coins);
    }
}

TEST_F(ItemGeneration, PotionWithoutCurseIsNeverCursedAndForcesItsType) {
    level.levelNumber = 25;
    // A normal potion is cursed one time in ten, so 500 clean results in a row would be all but
    // impossible if the argument had no effect.
    for (int i = 0; i < 500; ++i) {
        Item potion{};
        // Lies outside 301 to 308, so the generator has to draw a type itself.
        potion.typeId = 999;
        generatePotion(potion, 1);
        ASSERT_EQ(potion.props[word::potion::cursed], 0);
        ASSERT_GT(potion.props[word::potion::modifier], 0);
        ASSERT_TRUE(potion.typeId >= 301 && potion.typeId <= 308);
        ASSERT_EQ(potion.category, 0) << "the potion generator leaves the category to its caller";
    }
}

// Generators treat an unknown type in one of two ways: supplies and jewels keep the number and
// take a fallback name, while the other generators tried here replace it with a type of their own.
TEST_F(ItemGeneration, TypesOutsideTheCatalogGetTheFallbackOrAForcedType) {
    level.levelNumber = 5;
    struct Case {
        const char* what;
        std::function<void(Item&)> generate;
        std::string name;
    };
    const Case fallbacks[] = {
        {"supply", generateSupply, "Uknown supply"},
        {"necklace", generateNecklace, "Unknown necklace"},
        {"ring", generateRing, "Uknown ring"},
    };
    for (const Case& c : fallbacks) {
        SCOPED_TRACE(c.what);
        Item item{};
        item.typeId = 77;
        // A stale worth that the jewel generators must bring back to 0. The supply case is exempt
        // below because this position has another meaning among its words.
        item.props[word::jewel::expValue] = 999;
        c.generate(item);
        EXPECT_EQ(itemName(item), c.name);
        EXPECT_EQ(item.typeId, 77);
        if (c.name != "Uknown supply") {
            EXPECT_EQ(item.props[word::jewel::expValue], 0);
        }
    }
    Item supply{};
    supply.typeId = 77;
    supply.props[word::supply::quantity] = 3;
    generateSupply(supply);
    EXPECT_EQ(supply.props[word::supply::quantity], 3) << "an unknown supply gets none of its words";

    struct Forced {
        std::function<void(Item&)> generate;
        int category, first, last;
    };
    // Each range is the full set of types the generator may force. Weapon, armor and shield are
    // wrapped in lambdas because they also take the curse, given here as 0.
    const Forced forced[] = {
        {generateWand, ItemCategory::Wand, 501, 501},
        {[](Item& i) { generateWeapon(i, 0); }, ItemCategory::Weapon, 601, 649},
        {[](Item& i) { generateArmor(i, 0); }, ItemCategory::Armor, 701, 707},
        {[](Item& i) { generateShield(i, 0); }, ItemCategory::Shield, 801, 807},
        {generateLight, ItemCategory::Light, 51, 52},
        {generateAmmunition, ItemCategory::Ammunition, 71, 73},
        {generateScroll, ItemCategory::Scroll, 1001, 1022},
    };
    for (const Forced& f : forced) {
        Item item{};
        // Numbered like monster gear, so it matches none of the player ranges in the table.
        item.typeId = 4001;
        f.generate(item);
        EXPECT_EQ(item.category, f.category);
        EXPECT_TRUE(item.typeId >= f.first && item.typeId <= f.last) << item.typeId;
        // Trimmed before the test, since a catalog name may start with a blank and a name of
        // blanks alone should still count as missing.
        EXPECT_FALSE(trimSpaces(itemName(item)).empty());
    }

    Item odd{};
    // One past the last category, so generateItem finds no generator for it and must leave the
    // whole record as it was, including the type id.
    odd.category = 12;
    odd.typeId = 5;
    const Item before = odd;
    generateItem(601, odd);
    // Comparing bytes covers category, type, name and all words at once, so a stray write to any
    // of them is caught.
    EXPECT_EQ(std::memcmp(&odd, &before, sizeof(Item)), 0);
}

// Replays the documented draws on the same seed: any extra, missing or reordered
// draw shows up as a different item or a different next draw.
TEST_F(ItemGeneration, GeneratorsDrawInTheirDocumentedOrder) {
    // The first function calls the generator under test, the second performs the same draws by
    // hand. Both run from the same seed and at the same depth.
    struct Case {
        const char* what;
        int depth;
        std::function<Item()> generate;
        std::function<Item()> replay;
    };
    // Starts from a zeroed item, so a word that a replay does not set is expected to be zero in
    // the generated item too.
    const auto fresh = [](int category, int typeId) {
        Item item{};
        item.category = category;
        item.typeId = typeId;
        return item;
    };
    // The jewel algorithm drawn by hand: bonus chance in percent, worth bound N.
    const auto jewelReplay = [&](int category, int typeId, int weight, int bonusChance, int worthBound,
                                 std::string_view name) {
        Item jewel = fresh(category, typeId);
        int* p = jewel.props;
        // Statement order matters from here on, since each roll uses up the generator's sequence.
        // Swapping difficulty and curse would keep both ranges right and still produce other
        // items.
        p[word::jewel::difficulty] = difficultyRoll(0);
        p[word::jewel::weight] = weight;
        p[word::jewel::cursed] = percentChance(10);
        // A cursed jewel skips the bonus chance altogether, so this branch uses one call fewer and
        // shifts the draws after it.
        if (p[word::jewel::cursed] == 1) {
            p[word::jewel::magic] = 1;
            p[word::jewel::bonusKind] = randomRange(1, 31);
            p[word::jewel::modifier] = -randomRange(1, p[word::jewel::difficulty]);
        } else if (percentChance(bonusChance)) {
            p[word::jewel::magic] = 1;
            p[word::jewel::bonusKind] = randomRange(1, 31);
            p[word::jewel::modifier] = randomRange(1, p[word::jewel::difficulty]);
        }
        p[word::jewel::expValue] = randomRange(1, worthBound) + p[word::jewel::difficulty];
        // Multiplied after the difficulty is added: a roll of 50 with difficulty 6 makes 56, and
        // 560 for a magic jewel.
        if (p[word::jewel::magic] == 1) p[word::jewel::expValue] *= 10;
        setItemName(jewel, name);
        return jewel;
    };
    const Case cases[] = {
        {"weapon at level 25", 25,
         [&] {
             Item w = fresh(ItemCategory::Weapon, 0);
             generateItem(612, w);
             return w;
         },
         [&] {
             Item w = fresh(ItemCategory::Weapon, 612);
             int* p = w.props;
             // The curse comes before the difficulty because generateItem draws it and passes it
             // on to the weapon generator.
             p[word::weapon::cursed] = percentChance(10);
             p[word::weapon::difficulty] = difficultyRoll(0);
             // A chance of 100 cannot fail, but the call stays so that the replay uses the same
             // draws as the generator. The range ends at the level number.
             if (percentChance(100)) p[word::weapon::toHitMod] = randomRange(1, 25);
             if (percentChance(100)) p[word::weapon::damageMod] = randomRange(1, 25);
             // The sign is changed after both rolls, so a curse alters the values without changing
             // the number of draws.
             if (p[word::weapon::cursed] == 1) {
                 p[word::weapon::toHitMod] *= -1;
                 p[word::weapon::damageMod] *= -1;
             }
             // The words from here down are fixed values of type 612 and use no random numbers.
             p[word::weapon::hands] = 2;
             p[word::weapon::damage] = 14;
             p[word::weapon::strengthNeeded] = 140;
             p[word::weapon::skill] = WeaponSkill::Sword;
             p[word::weapon::weight] = 4;
             setItemName(w, "Longsword");
             return w;
         }},
        {"shield at level 3", 3,
         [&] {
             Item s = fresh(ItemCategory::Shield, 0);
             generateItem(805, s);
             return s;
         },
         [&] {
             Item s = fresh(ItemCategory::Shield, 805);
             int* p = s.props;
             p[word::shield::cursed] = percentChance(10);
             p[word::shield::difficulty] = difficultyRoll(0);
             // The three bonuses are rolled in this order, each with its own chance of 4 x 3 = 12
             // percent and, only if that succeeds, a size from 1 to 3.
             for (const int at : {word::shield::defenseMod, word::shield::defenseMagic, word::shield::magicMod}) {
                 if (percentChance(12)) p[at] = randomRange(1, 3);
             }
             if (p[word::shield::cursed] == 1) {
                 for (const int at : {word::shield::defenseMod, word::shield::defenseMagic, word::shield::magicMod})
                     p[at] *= -1;
             }
             p[word::shield::armorClass] = p[word::shield::cursed] == 1 ? -6 : 6;
             p[word::shield::strengthNeeded] = 160;
             p[word::shield::weight] = 5;
             setItemName(s, "Chain shld");
             return s;
         }},
        {"ring at level 9", 9,
         [&] {
             Item r = fresh(ItemCategory::Ring, 0);
             generateItem(402, r);
             return r;
         },
         [&] {
             percentChance(10);  // generateItem's curse, which a jewel does not use
             // Level 9 gives a bonus chance of 4 x 9 = 36 percent.
             return jewelReplay(ItemCategory::Ring, 402, 1, 36, 150, "Diamond Ring");
         }},
        {"potion with a type to force", 4,
         [&] {
             Item potion = fresh(ItemCategory::Potion, 0);
             generatePotion(potion, 0);
             return potion;
         },
         [&] {
             Item potion = fresh(ItemCategory::Potion, 0);
             int* p = potion.props;
             // Type 0 is no potion, so a type is drawn, and this happens before the difficulty.
             potion.typeId = randomRange(301, 308);
             p[word::potion::difficulty] = difficultyRoll(0);
             p[word::potion::cursed] = percentChance(10);
             p[word::potion::effect] = randomRange(1, 7);
             // Effect 6 is the vision effect with its fixed limit of 5, so the effect must be
             // known before the size can be drawn.
             p[word::potion::modifier] =
                 p[word::potion::effect] == 6 ? randomRange(1, 5) : randomRange(1, p[word::potion::difficulty]);
             p[word::potion::weight] = 2;
             if (p[word::potion::cursed] == 1) p[word::potion::modifier] *= -1;
             // The table starts with type 301, so type 303 reads entry 2.
             setItemName(potion, catalog::kPotions[static_cast<std::size_t>(potion.typeId - 301)].name);
             return potion;
         }},
        {"potion without a curse draws no curse", 6,
         [&] {
             Item potion = fresh(ItemCategory::Potion, 303);
             generatePotion(potion, 1);
             return potion;
         },
         [&] {
             Item potion = fresh(ItemCategory::Potion, 303);
             int* p = potion.props;
             // No curse roll follows the difficulty here: an argument of 1 leaves the draw out
             // altogether, instead of drawing and discarding it. Type 303 is valid, so no type is
             // drawn either.
             p[word::potion::difficulty] = difficultyRoll(0);
             p[word::potion::effect] = randomRange(1, 7);
             p[word::potion::modifier] =
                 p[word::potion::effect] == 6 ? randomRange(1, 5) : randomRange(1, p[word::potion::difficulty]);
             p[word::potion::weight] = 2;
             setItemName(potion, "Green Potion");
             return potion;
         }},
        {"food draws nothing", 7,
         [&] {
             Item food = fresh(ItemCategory::Supply, 102);
             generateSupply(food);
             return food;
         },
         [&] {
             // All words are fixed, so the next random number must be the first one after seeding.
             return made(ItemCategory::Supply, 102, "Bottle of ale",
                         {{word::supply::quantity, 1},
                          {word::supply::evaluated, 1},
                          {word::supply::healthValue, 10},
                          {word::supply::weight, 2}});
         }},
        {"coins draw their amount", 7,
         [&] {
             Item coins = fresh(ItemCategory::Supply, 105);
             generateSupply(coins);
             return coins;
         },
         [&] {
             // Kept in a variable because the single roll sets both words: a roll of 3 gives 15
             // coins weighing 15.
             const int amount = randomRange(1, 7) * 5;
             return made(ItemCategory::Supply, 105, "Bag of coins",
                         {{word::supply::quantity, amount}, {word::supply::weight, amount}});
         }},
        {"necklace at level 6", 6,
         [&] {
             Item n = fresh(ItemCategory::Necklace, 206);
             generateNecklace(n);
             return n;
         },
         [&] { return jewelReplay(ItemCategory::Necklace, 206, 2, 24, 100, "Gold Necklace"); }},
        {"necklace of an unknown type draws no worth", 6,
         [&] {
             Item n = fresh(ItemCategory::Necklace, 299);
             generateNecklace(n);
             return n;
         },
         [&] {
             // Difficulty, curse and bonus are rolled as for a known necklace; only the worth is
             // skipped, which leaves expValue at zero.
             Item n = fresh(ItemCategory::Necklace, 299);
             int* p = n.props;
             p[word::jewel::difficulty] = difficultyRoll(0);
             p[word::jewel::weight] = 2;
             p[word::jewel::cursed] = percentChance(10);
             if (p[word::jewel::cursed] == 1) {
                 p[word::jewel::magic] = 1;
                 p[word::jewel::bonusKind] = randomRange(1, 31);
                 p[word::jewel::modifier] = -randomRange(1, p[word::jewel::difficulty]);
             } else if (percentChance(24)) {
                 p[word::jewel::magic] = 1;
                 p[word::jewel::bonusKind] = randomRange(1, 31);
                 p[word::jewel::modifier] = randomRange(1, p[word::jewel::difficulty]);
             }
             setItemName(n, "Unknown necklace");
             return n;
         }},
        {"wand: damage before charges", 5,
         [&] {
             Item w = fresh(ItemCategory::Wand, 0);
             generateItem(501, w);
             return w;
         },
         [&] {
             Item w = fresh(ItemCategory::Wand, 501);
             int* p = w.props;
             percentChance(10);  // generateItem's curse, which a wand does not use
             p[word::wand::difficulty] = difficultyRoll(0);
             // Both rolls run from 1 to 4 x 5 = 20, so a swapped order would pass a range check
             // and is caught only by this comparison.
             p[word::wand::damage] = randomRange(1, 20);
             p[word::wand::charges] = randomRange(1, 20);
             p[word::wand::weight] = 1;
             setItemName(w, "Wand");
             return w;
         }},
        {"cursed armor at level 10", 10,
         [&] {
             Item a = fresh(0, 704);
             generateArmor(a, 1);
             return a;
         },
         [&] {
             // The generator is handed an item of category 0 and must set the category itself. The
             // curse is given as 1, so none is drawn.
             Item a = fresh(ItemCategory::Armor, 704);
             int* p = a.props;
             p[word::armor::difficulty] = difficultyRoll(0);
             p[word::armor::cursed] = 1;
             for (const int at : {word::armor::defenseMod, word::armor::defenseMagic, word::armor::magicMod}) {
                 // On level 10 the chance is 40 percent, and a success gives a penalty from -10 to
                 // -100 in tens.
                 if (percentChance(40)) p[at] = -randomRange(1, 10) * 10;
             }
             p[word::armor::armorClass] = -5;
             p[word::armor::strengthNeeded] = 140;
             p[word::armor::weight] = 4;
             setItemName(a, "Brigantine Armor");
             return a;
         }},
        {"armor through generateItem at level 25", 25,
         [&] {
             Item a = fresh(ItemCategory::Armor, 0);
             generateItem(706, a);
             return a;
         },
         [&] {
             Item a = fresh(ItemCategory::Armor, 706);
             int* p = a.props;
             p[word::armor::cursed] = percentChance(10);
             p[word::armor::difficulty] = difficultyRoll(0);
             for (const int at : {word::armor::defenseMod, word::armor::defenseMagic, word::armor::magicMod}) {
                 // The same rolls as for a shield, but in steps of ten: level 25 gives 10 to 250.
                 if (percentChance(100)) p[at] = randomRange(1, 25) * 10;
             }
             if (p[word::armor::cursed] == 1) {
                 for (const int at : {word::armor::defenseMod, word::armor::defenseMagic, word::armor::magicMod})
                     p[at] *= -1;
             }
             // The curse flips the sign of the type's fixed armor class, so no draw is needed for
             // it.
             p[word::armor::armorClass] = p[word::armor::cursed] == 1 ? -7 : 7;
             p[word::armor::strengthNeeded] = 200;
             p[word::armor::weight] = 6;
             setItemName(a, "Scale Armor");
             return a;
         }},
        {"torch", 2,
         [&] {
             Item l = fresh(0, 52);
             generateLight(l);
             return l;
         },
         [&] {
             // A single roll for the fuel. Radius and weight are fixed by the type.
             return made(ItemCategory::Light, 52, "Torch",
                         {{word::light::turnsLeft, randomRange(100, 500) * 5},
                          {word::light::lightRadius, 1},
                          {word::light::weight, 1}});
         }},
        {"light with a type to force", 2,
         [&] {
             Item l = fresh(0, 0);
             generateLight(l);
             return l;
         },
         [&] {
             // Drawn in a statement of its own because the type comes before the fuel and also
             // decides the multiple, 10 for a lantern and 5 for a torch.
             const int type = randomRange(51, 52);
             const bool lantern = type == 51;
             return made(ItemCategory::Light, type, lantern ? "Lantern" : "Torch",
                         {{word::light::turnsLeft, randomRange(100, 500) * (lantern ? 10 : 5)},
                          {word::light::lightRadius, lantern ? 2 : 1},
                          {word::light::weight, lantern ? 2 : 1}});
         }},
        {"ammunition with a type to force", 2,
         [&] {
             Item a = fresh(0, 0);
             generateAmmunition(a);
             return a;
         },
         [&] {
             // The type is drawn before the count. Subtracting 71 turns it into an index, so 72
             // selects "Arrows".
             const int type = randomRange(71, 73);
             const char* names[] = {"Bolts", "Arrows", "Pebbles"};
             return made(ItemCategory::Ammunition, type, names[type - 71],
                         {{word::ammunition::count, randomRange(10, 20)}, {word::ammunition::weight, 1}});
         }},
        {"scroll through generateItem", 8,
         [&] {
             Item sc = fresh(ItemCategory::Scroll, 0);
             generateItem(1007, sc);
             return sc;
         },
         [&] {
             Item sc = fresh(ItemCategory::Scroll, 1007);
             int* p = sc.props;
             percentChance(10);  // generateItem's curse, which a scroll does not use
             p[word::scroll::difficulty] = difficultyRoll(0);
             // A difficulty of 20 gives a modifier between 11 and 30.
             p[word::scroll::modifier] = randomRange(1, p[word::scroll::difficulty]) + 10;
             setItemName(sc, "Scroll");
             return sc;
         }},
        {"scroll with a type to force", 8,
         [&] {
             Item sc = fresh(0, 0);
             generateScroll(sc);
             return sc;
         },
         [&] {
             Item sc = fresh(ItemCategory::Scroll, 0);
             int* p = sc.props;
             // Called directly, the generator makes no curse roll; the forced type is its first
             // draw, followed by the difficulty.
             sc.typeId = randomRange(1001, 1022);
             p[word::scroll::difficulty] = difficultyRoll(0);
             p[word::scroll::modifier] = randomRange(1, p[word::scroll::difficulty]) + 10;
             setItemName(sc, "Scroll");
             return sc;
         }},
    };
    for (const Case& c : cases) {
        for (const std::uint32_t seed : {1u, 77u, 4242u, 90210u}) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            level.levelNumber = c.depth;
            seedRandom(seed);
            const Item made = c.generate();
            // One further draw exposes a wrong number of calls even when the items agree, because
            // both sides must have reached the same point in the sequence.
            const int nextAfterMade = randomK();
            seedRandom(seed);
            const Item expected = c.replay();
            EXPECT_EQ(randomK(), nextAfterMade) << "a different number of draws";
            EXPECT_EQ(std::memcmp(&made, &expected, sizeof(Item)), 0);
        }
    }
}

TEST_F(ItemGeneration, ScatterNeverReplacesAnItemAndPlacesAtMostTen) {
    level.levelNumber = 3;
    // A 3x3 floor where six cells already hold marked items: the scatter must
    // keep drawing until it hits floor, and skip the cells that are taken.
    openMap(10, 10, 12, 12);
    Item marker{};
    marker.category = ItemCategory::Ammunition;
    marker.typeId = 73;
    setItemName(marker, "Marker");
    // Fills the rows y 10 and y 11 and leaves the three cells of y 12 free.
    const Position taken[] = {{10, 10}, {11, 10}, {12, 10}, {10, 11}, {11, 11}, {12, 11}};
    for (const Position p : taken) level.floorItems[cellIndex(p.x, p.y)] = marker;
    scatterItems();
    for (const Position p : taken) {
        EXPECT_EQ(std::memcmp(&level.floorItems[cellIndex(p.x, p.y)], &marker, sizeof(Item)), 0);
    }

    openMap(1, 1, 78, 78);
    scatterItems();
    int placed = 0;
    for (int i = 0; i < kGridCells; ++i) placed += level.floorItems[i].category != ItemCategory::Empty ? 1 : 0;
    // The first attempt always finds an empty cell on this floor. Ten is only an upper limit,
    // since two attempts can land on the same cell.
    EXPECT_GE(placed, 1);
    EXPECT_LE(placed, 10);

    clearLevel();  // no open ground anywhere: nothing to do, and no endless search
    scatterItems();
    for (int i = 0; i < kGridCells; ++i) ASSERT_EQ(level.floorItems[i].category, ItemCategory::Empty);
}

TEST_F(ItemGeneration, CatalogLookupsServeOtherModules) {
    // The lookup gives a pointer to the player's field for a bonus, so other code can change it
    // without a switch of its own. The codes just outside 1 to 31 give null.
    EXPECT_EQ(bonusKindField(1), &Player::strengthMod);
    EXPECT_EQ(bonusKindField(16), &Player::crossbowMod);
    EXPECT_EQ(bonusKindField(31), &Player::damageMod);
    EXPECT_EQ(bonusKindField(0), nullptr);
    EXPECT_EQ(bonusKindField(32), nullptr);

    struct Launcher {
        int weapon, ammunition;
    };
    // Covers both ends of the bow and crossbow ranges. An ammunition type of 0 means the weapon
    // fires nothing, which also holds for 4042, a number from the monsters' gear.
    for (const Launcher c : {Launcher{642, 73}, Launcher{643, 72}, Launcher{646, 72}, Launcher{647, 71},
                             Launcher{649, 71}, Launcher{641, 0}, Launcher{4042, 0}}) {
        EXPECT_EQ(ammunitionForLauncher(c.weapon), c.ammunition) << c.weapon;
    }

    // Monster gear 4000 + k and 3000 + k read the player rows 600 + k and 700 + k.
    EXPECT_EQ(weaponRow(4049 - 3400)->name, "Barrel Crossbow");
    EXPECT_EQ(armorRow(3001 - 2300)->armorName, " Leather Armor");
    EXPECT_EQ(shieldRow(807)->shieldName, "Plate shld");
    // 649 is the last weapon row, so 650 must give null, and the armor lookup must not accept a
    // shield's number.
    EXPECT_EQ(weaponRow(650), nullptr);
    EXPECT_EQ(armorRow(801), nullptr);
}

namespace {

// Both ends are inclusive, as randomRange expects them. The entry for category 0 is a filler that
// lets the category serve as the index.
struct CategoryTypes {
    int first, last;
};

// Type ranges by category 1..11, as the catalog numbers them.
constexpr std::array<CategoryTypes, 12> kTypes{{{0, 0},
                                                {101, 105},
                                                {201, 208},
                                                {301, 308},
                                                {401, 408},
                                                {501, 501},
                                                {601, 649},
                                                {701, 707},
                                                {51, 52},
                                                {71, 73},
                                                {801, 807},
                                                {1001, 1022}}};

// The category's generator with the curse drawn by generateItem; their own
// draws are pinned by the test above.
void runCategoryGenerator(Item& item, int cursed) {
    // The drawn curse goes to weapons, armor and shields only. The other generators ignore it, yet
    // the draw has already been used up by the time they run.
    switch (item.category) {
        case 1: generateSupply(item); break;
        case 2: generateNecklace(item); break;
        // The 0 makes the potion draw its own curse, so a potion that comes through generateItem
        // uses two curse rolls and keeps the second.
        case 3: generatePotion(item, 0); break;
        case 4: generateRing(item); break;
        case 5: generateWand(item); break;
        case 6: generateWeapon(item, cursed); break;
        case 7: generateArmor(item, cursed); break;
        case 8: generateLight(item); break;
        case 9: generateAmmunition(item); break;
        case 10: generateShield(item, cursed); break;
        case 11: generateScroll(item); break;
        default: break;
    }
}

// Restates which ground accepts an item, so the expected result does not lean on the scatter
// code's own test.
bool takesItem(int x, int y) {
    const int t = level.tiles[cellIndex(x, y)];
    return t == TileCode::Floor || t == TileCode::Water;
}

// An item already lying on the floor, which the scatter must leave alone.
Item scatterMarker() { return made(ItemCategory::Ammunition, 73, "Marker", {{word::ammunition::count, 7}}); }

// Returns a copy, so a snapshot stays valid while the level is rebuilt and scattered again.
std::vector<Item> floorItems() { return {std::begin(level.floorItems), std::end(level.floorItems)}; }

// Sizes are compared first, so the byte comparison cannot run past the shorter list.
bool sameItems(const std::vector<Item>& a, const std::vector<Item>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Item)) == 0;
}

}  // namespace

// The category first, then the type of that category, then generateItem's
// curse, then the category's own draws.
TEST_F(ItemGeneration, RandomItemDrawsCategoryThenTypeThenTheCurse) {
    level.levelNumber = 9;
    std::array<bool, 12> seen{};
    for (std::uint32_t i = 1; i <= 80; ++i) {
        const std::uint32_t seed = i * 104729u;  // far apart: neighbouring seeds start alike
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        seedRandom(seed);
        Item expected{};
        expected.category = randomRange(1, 11);
        const CategoryTypes types = kTypes[static_cast<std::size_t>(expected.category)];
        expected.typeId = randomRange(types.first, types.last);
        // The argument is evaluated before the function body runs, which puts the curse roll ahead
        // of the category's own draws, as the order requires.
        runCategoryGenerator(expected, percentChance(10));
        const int next = randomK();
        seen[static_cast<std::size_t>(expected.category)] = true;

        // The loop uses the same cell each time, so it is emptied before the next item is placed.
        level.floorItems[cellIndex(33, 44)] = Item{};
        seedRandom(seed);
        placeRandomItem(33, 44);
        EXPECT_EQ(randomK(), next) << "a different number of draws";
        EXPECT_EQ(std::memcmp(&level.floorItems[cellIndex(33, 44)], &expected, sizeof(Item)), 0);
    }
    // The equality checks say nothing about a category that never came up, so the seeds must have
    // reached all eleven.
    for (int category = 1; category <= 11; ++category) {
        EXPECT_TRUE(seen[static_cast<std::size_t>(category)]) << "no seed drew category " << category;
    }
}

// Ten attempts, each drawing x then y again and again until the cell is Floor
// or Water; an empty cell then takes a random item (placeRandomItem, pinned
// above), an occupied one is left alone.
TEST_F(ItemGeneration, ScatterDrawsXThenYUntilOpenGround) {
    struct Case {
        const char* what;
        // Builds the starting floor and runs twice per seed, once for the replay and once for the
        // real scatter, so it must give the same level each time.
        void (*build)();
        std::vector<Position> free;  // empty when any open cell may take an item
    };
    // The band spans 51 columns but only three rows, so drawing y before x would land on different
    // cells and fail. The second case leaves three free cells among five open ones, which forces
    // long searches and repeated hits on occupied ground.
    const Case cases[] = {
        {"a band wide in x and short in y",
         [] {
             openMap(10, 70, 60, 72);
             for (int x = 10; x <= 60; x += 2) level.tiles[cellIndex(x, 71)] = TileCode::Water;
             // Markers on the band's first row at x 11, 16, 21 and so on, to make some attempts
             // land on taken cells.
             for (int x = 11; x <= 60; x += 5) level.floorItems[cellIndex(x, 70)] = scatterMarker();
         },
         {}},
        {"exactly three free cells, two taken ones",
         [] {
             clearLevel();
             level.tiles[cellIndex(5, 5)] = TileCode::Floor;
             level.tiles[cellIndex(40, 70)] = TileCode::Water;
             level.tiles[cellIndex(78, 78)] = TileCode::Floor;
             level.tiles[cellIndex(6, 5)] = TileCode::Floor;
             level.tiles[cellIndex(41, 70)] = TileCode::Water;
             level.floorItems[cellIndex(6, 5)] = scatterMarker();
             level.floorItems[cellIndex(41, 70)] = scatterMarker();
         },
         {{5, 5}, {40, 70}, {78, 78}}},
    };
    for (const Case& c : cases) {
        for (const std::uint32_t seed : {4u, 44u, 444u, 4444u}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", seed " << seed);
            level.levelNumber = 6;
            c.build();
            // Taken before any scattering, so each later change can be traced back to what lay
            // there.
            const std::vector<Item> before = floorItems();
            seedRandom(seed);
            for (int attempt = 0; attempt < 10; ++attempt) {
                int x = 0, y = 0;
                do {
                    // Separate statements fix the order, x first. A rejected cell costs both
                    // draws, and x is drawn anew together with y.
                    x = randomRange(1, 79);
                    y = randomRange(1, 79);
                } while (!takesItem(x, y));
                // An attempt that ends on a taken cell still counts as one of the ten, which is
                // why fewer than ten items may appear.
                if (level.floorItems[cellIndex(x, y)].category == ItemCategory::Empty) placeRandomItem(x, y);
            }
            const int next = randomK();
            const std::vector<Item> expected = floorItems();

            // Undoes the replay's items before the real run, and the seed is set again afterwards,
            // so both runs begin alike.
            c.build();
            seedRandom(seed);
            scatterItems();
            EXPECT_EQ(randomK(), next) << "a different number of draws";
            EXPECT_TRUE(sameItems(floorItems(), expected));

            int placed = 0;
            for (int i = 0; i < kGridCells; ++i) {
                const Item& old = before[static_cast<std::size_t>(i)];
                // An unchanged cell received nothing. The cells that remain must have been empty
                // before, whatever they hold now.
                if (std::memcmp(&level.floorItems[i], &old, sizeof(Item)) == 0) continue;
                ++placed;
                ASSERT_EQ(old.category, ItemCategory::Empty) << "an item was replaced";
                if (!c.free.empty()) {
                    // Cells are stored column by column, so the quotient is x and the remainder is
                    // y.
                    const Position at{i / kGridSide, i % kGridSide};
                    EXPECT_NE(std::find(c.free.begin(), c.free.end(), at), c.free.end()) << at.x << "," << at.y;
                }
            }
            EXPECT_GE(placed, 1);
            // With a known list of free cells the limit is its length, three here, because an
            // occupied cell takes no second item.
            EXPECT_LE(placed, c.free.empty() ? 10 : static_cast<int>(c.free.size()));
        }
    }
}
