/*
 * Checks what happens to the player when items are worn, removed, uncursed, read, drunk or eaten.
 * Small builders make item records, a test puts them in the pack or straight into a slot, calls
 * the item function and compares the global player with expected numbers. The fixture's back end
 * collects the prompt row at each wait for a key, so notices can be compared too. A slot filled by
 * direct assignment gets no jewel bonus, while wearItem adds it, so a test must choose the way
 * that fits what it checks.
 */
#include "items/equipment.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "catalog/describe.h"
#include "catalog/item_catalog.h"
#include "character/attributes.h"
#include "display/messages.h"
#include "items/inventory.h"
#include "test_support.h"

namespace {

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// Keys pressed like the headless back end; every wait for a key first reads
// the prompt row, so each notice is heard. A wait with the script used up is
// answered with a space, a few hundred times at most.
class NoticeReader : public HeadlessBackend {
public:
    // The row is read first, while the notice still stands there. The base call comes last so that
    // it finds the space just pushed when the script has run out.
    void waitForKey() override {
        notices.push_back(trimSpaces(screenRow(58)));
        if (pendingKeys() == 0 && spare_ > 0) {
            --spare_;
            pushKey(" ");
        }
        HeadlessBackend::waitForKey();
    }
    // A poll without pending keys returns an empty string and leaves spare_ alone, so code that
    // merely looks for a key does not use up the spaces kept for real waits.
    std::string pollKey() override { return pendingKeys() == 0 ? std::string{} : HeadlessBackend::pollKey(); }
    std::vector<std::string> notices;

private:
    // This budget is not refilled during a reader's life. It bounds a loop that keeps waiting for
    // a key: after 500 spare spaces the base class has to deal with the empty queue itself.
    int spare_ = 500;
};

// The pairs in more are written after the two fixed words, so a pair with the same index replaces
// the hands or the needed strength given as arguments.
Item weapon(int typeId, int hands, int strengthNeeded, std::initializer_list<std::pair<int, int>> more = {}) {
    Item item = made(ItemCategory::Weapon, typeId, "Weapon",
                     {{word::weapon::hands, hands}, {word::weapon::strengthNeeded, strengthNeeded}});
    for (const auto& [index, value] : more) item.props[index] = value;
    return item;
}

Item shield(int strengthNeeded = 50) {
    return made(ItemCategory::Shield, 801, "Leather shld", {{word::shield::strengthNeeded, strengthNeeded}});
}

Item armor(int strengthNeeded = 50, int cursed = 0) {
    return made(ItemCategory::Armor, 701, " Leather Armor",
                {{word::armor::strengthNeeded, strengthNeeded}, {word::armor::cursed, cursed}});
}

Item wand() { return made(ItemCategory::Wand, 501, "Wand", {}); }

// Every category other than Ring gets the necklace's type and name. The modifier is stored as
// given: cursed does not negate it, so a caller who wants a typical cursed jewel passes both a
// negative modifier and cursed 1.
Item jewel(int category, int bonusKind, int modifier, int evaluated, int cursed = 0) {
    return made(category, category == ItemCategory::Ring ? 401 : 201,
                category == ItemCategory::Ring ? "Ruby Ring" : "Ruby Necklace",
                {{word::jewel::bonusKind, bonusKind},
                 {word::jewel::modifier, modifier},
                 {word::jewel::evaluated, evaluated},
                 {word::jewel::cursed, cursed},
                 {word::jewel::magic, 1},
                 {word::jewel::difficulty, 2}});
}

Item ring(int bonusKind, int modifier, int evaluated, int cursed = 0) {
    return jewel(ItemCategory::Ring, bonusKind, modifier, evaluated, cursed);
}

Item necklace(int bonusKind, int modifier, int evaluated, int cursed = 0) {
    return jewel(ItemCategory::Necklace, bonusKind, modifier, evaluated, cursed);
}

// Scrolls come out evaluated unless the caller says otherwise, because an unevaluated scroll is
// refused before any other effect can be tested.
Item scroll(int typeId, int modifier, int difficulty = 2, int evaluated = 1) {
    return made(ItemCategory::Scroll, typeId, "Scroll",
                {{word::scroll::modifier, modifier},
                 {word::scroll::difficulty, difficulty},
                 {word::scroll::evaluated, evaluated}});
}

Item potion(int effect, int modifier, int difficulty = 2, int cursed = 0) {
    return made(ItemCategory::Potion, 301, "Red Potion",
                {{word::potion::effect, effect},
                 {word::potion::modifier, modifier},
                 {word::potion::difficulty, difficulty},
                 {word::potion::cursed, cursed}});
}

// The type must have a row in the supply table, since the row is read straight away. Name and
// health value come from that row, so the food tests check the catalog's numbers and not values
// made up here.
Item food(int typeId) {
    const catalog::SupplyRow* row = supplyRow(typeId);
    return made(ItemCategory::Supply, typeId, row->name,
                {{word::supply::quantity, 1}, {word::supply::healthValue, row->healthValue}});
}

// Compares all bytes of the record, not just category and type. Words left over from an earlier
// item therefore count as a difference, which the removal test relies on.
bool sameItem(const Item& a, const Item& b) { return std::memcmp(&a, &b, sizeof(Item)) == 0; }

class Equipment : public GameTest {
protected:
    // The numbers fit together: strength 70 and endurance 60 give the maximum of 130, and hit
    // points of 100 leave 30 to heal before the cap. Many expected values below are worked out
    // from these, so changing one here means changing those too.
    void SetUp() override {
        GameTest::SetUp();
        installBackend(&reader);
        openMap(5, 5, 30, 30);
        level.levelNumber = 1;
        player.x = 10;
        player.y = 10;
        player.strength = 70;
        player.endurance = 60;
        player.maxHitPoints = 130;
        player.hitPoints = 100;
    }

    std::vector<std::string>& notices() { return reader.notices; }

    // The back end is installed by address, so the reader is a member of the fixture and stays
    // valid for the whole test body.
    NoticeReader reader;
};

}  // namespace

// ---- wielding and wearing ----

TEST_F(Equipment, HandsAndStrengthDecideWhatIsWielded) {
    struct Case {
        const char* what;
        Item right, left;
        Item item;
        // 0 means no free hand, 1 the right and 2 the left. Strength plays no part in it: a weapon
        // that needs 71 still gets 1 and is refused later by wearItem. Armor gets 1 as well,
        // although it lands in its own slot.
        int hand;               // what freeHand says
        const char* notice;     // "" when none
        // A pointer to member lets one row name the slot to look in and also tells the checks at
        // the end of the loop which hand, if either, was allowed to change.
        Item Player::*landsIn;  // nullptr when refused
    };
    const Item twoHander = weapon(611, 2, 70);
    const Item oneHander = weapon(604, 1, 50);
    const Case cases[] = {
        {"two-handed weapon, then a shield", twoHander, {}, shield(), 0, "No free hands to wield shield.", nullptr},
        {"two-handed weapon, then a wand", twoHander, {}, wand(), 0, "No free hands to wield wand.", nullptr},
        {"two-handed weapon, then a weapon", twoHander, {}, oneHander, 0, "No free hands to wield weapon.", nullptr},
        {"two-handed weapon held left, then a shield",
         {},
         twoHander,
         shield(),
         0,
         "No free hands to wield shield.",
         nullptr},
        {"one-handed weapon left refuses a two-handed one",
         {},
         oneHander,
         twoHander,
         0,
         "No free hands to wield weapon.",
         nullptr},
        {"both hands empty: the right one", {}, {}, twoHander, 1, "", &Player::rightHand},
        {"right taken: the left one", oneHander, {}, shield(), 2, "", &Player::leftHand},
        {"left taken: the right one", {}, shield(), wand(), 1, "", &Player::rightHand},
        {"both hands taken", oneHander, shield(), wand(), 0, "No free hands to wield wand.", nullptr},
        {"strength equal to the need wields", {}, {}, weapon(607, 1, 70), 1, "", &Player::rightHand},
        {"strength below the need", {}, {}, weapon(609, 1, 71), 1, "Not enough strength to wield weapon.", nullptr},
        {"shield too heavy", {}, {}, shield(71), 1, "Not enough strength to wield shield.", nullptr},
        {"armor too heavy", {}, {}, armor(71), 1, "Not enough strength to wield armor.", nullptr},
        {"armor", {}, {}, armor(70), 1, "", &Player::armor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.rightHand = c.right;
        player.leftHand = c.left;
        player.armor = Item{};
        player.strengthMod = 500;  // bonuses from jewels never help carry
        player.inventory[4] = c.item;
        notices().clear();
        // Asked before wearItem, because wearing the item fills a hand and would change the
        // answer.
        EXPECT_EQ(freeHand(c.item), c.hand);
        wearItem(player.inventory[4]);
        if (c.landsIn == nullptr) {
            EXPECT_EQ(notices(), std::vector<std::string>{c.notice});
            EXPECT_TRUE(sameItem(player.inventory[4], c.item)) << "a refused item stays in the pack";
        } else {
            EXPECT_TRUE(notices().empty());
            EXPECT_TRUE(sameItem(player.*c.landsIn, c.item));
            EXPECT_EQ(player.inventory[4].category, ItemCategory::Empty);
        }
        // Both hands are checked in every row. The one that did not receive the item must still
        // hold exactly what the row put there, also when the item was refused or went to the armor
        // slot.
        EXPECT_TRUE(sameItem(player.rightHand, c.landsIn == &Player::rightHand ? c.item : c.right));
        EXPECT_TRUE(sameItem(player.leftHand, c.landsIn == &Player::leftHand ? c.item : c.left));
    }
}

TEST_F(Equipment, WornItemsAreReplacedUnlessCursedAndCursesShowWhenWorn) {
    struct Case {
        const char* what;
        Item Player::*slot;
        Item worn;
        Item item;
        const char* notice;  // "" when the two swap
    };
    const Item torch = made(ItemCategory::Light, 52, "Torch", {{word::light::turnsLeft, 9}});
    const Item lantern = made(ItemCategory::Light, 51, "Lantern", {{word::light::turnsLeft, 90}});
    const Case cases[] = {
        {"armor over armor", &Player::armor, armor(50), armor(60), ""},
        {"armor over cursed armor", &Player::armor, armor(50, 1), armor(60), "Cannot remove cursed armor."},
        {"light over light", &Player::lightSlot, torch, lantern, ""},
        {"necklace over necklace", &Player::neck, necklace(0, 0, 1), necklace(0, 0, 0), ""},
        {"necklace over cursed necklace", &Player::neck, necklace(1, -2, 1, 1), necklace(0, 0, 0),
         "Cannot remove cursed necklace."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The worn item goes straight into the slot, so no bonus has been added for it. The
        // necklaces that do swap have kind 0 and modifier 0, so the swap has no bonus to take off
        // either.
        player.*c.slot = c.worn;
        player.inventory[2] = c.item;
        notices().clear();
        wearItem(player.inventory[2]);
        if (std::string(c.notice).empty()) {
            EXPECT_TRUE(notices().empty());
            EXPECT_TRUE(sameItem(player.*c.slot, c.item));
            EXPECT_TRUE(sameItem(player.inventory[2], c.worn)) << "the old item takes the new one's place";
        } else {
            EXPECT_EQ(notices(), std::vector<std::string>{c.notice});
            EXPECT_TRUE(sameItem(player.*c.slot, c.worn));
            EXPECT_TRUE(sameItem(player.inventory[2], c.item));
        }
    }

    // Rings go right, then left, and are never replaced.
    player.inventory[0] = ring(0, 0, 0);
    player.inventory[1] = ring(0, 0, 0);
    player.inventory[2] = ring(0, 0, 0);
    notices().clear();
    // The first two rings fill the right and left slot. The third finds both taken, stays in place
    // 2 and causes the single notice expected below, even though neither worn ring is cursed.
    for (int i = 0; i < 3; ++i) wearItem(player.inventory[i]);
    EXPECT_EQ(player.ringRight.category, ItemCategory::Ring);
    EXPECT_EQ(player.ringLeft.category, ItemCategory::Ring);
    EXPECT_EQ(player.inventory[2].category, ItemCategory::Ring);
    EXPECT_EQ(notices(), std::vector<std::string>{"No free hands to wear ring."});

    struct Reveal {
        Item item;
        Item Player::*slot;
        int evaluatedWord;
    };
    // The necklace has to stay last: its kind 9 with modifier -3 is still counted when scanMod is
    // checked after the loop.
    for (const Reveal& r :
         {Reveal{weapon(604, 1, 50, {{word::weapon::cursed, 1}}), &Player::rightHand, word::weapon::evaluated},
          Reveal{made(ItemCategory::Shield, 801, "Leather shld", {{word::shield::cursed, 1}}), &Player::rightHand,
                 word::shield::evaluated},
          Reveal{armor(50, 1), &Player::armor, word::armor::evaluated},
          Reveal{necklace(9, -3, 0, 1), &Player::neck, word::jewel::evaluated}}) {
        SCOPED_TRACE(r.item.category);
        // Both hands are emptied before each row, which is why the shield is expected in the right
        // hand just like the weapon.
        player.rightHand = player.leftHand = player.armor = player.neck = Item{};
        player.inventory[5] = r.item;
        wearItem(player.inventory[5]);
        EXPECT_EQ((player.*r.slot).props[r.evaluatedWord], 1) << "a cursed item is known once worn";
    }
    EXPECT_EQ(player.scanMod, -3) << "and a cursed jewel's malus counts at once";
}

TEST_F(Equipment, ThingsThatAreNotWornStayInThePackSilently) {
    for (const Item& item : {food(101), potion(1, 2), made(ItemCategory::Ammunition, 72, "Arrows", {}),
                             scroll(1001, 12), made(ItemCategory::Crown, 0, "", {}), Item{}}) {
        SCOPED_TRACE(item.category);
        // The copy is taken before the item goes into the pack, and place 0 is put back before the
        // comparison. What remains is a check that no other byte of the player changed.
        const Player before = player;
        player.inventory[0] = item;
        wearItem(player.inventory[0]);
        EXPECT_TRUE(sameItem(player.inventory[0], item));
        EXPECT_TRUE(notices().empty());
        player.inventory[0] = before.inventory[0];
        EXPECT_EQ(std::memcmp(&player, &before, sizeof(Player)), 0);
    }
}

TEST_F(Equipment, RemovingRefusesCursesAndClearsTheSlot) {
    struct Case {
        const char* what;
        // The number that equipmentSlot and removeItem take. The rows put hand items in 1 and 2,
        // armor in 3, rings in 4 and 5, a necklace in 6 and a light in 7.
        int slot;
        Item worn;
        bool removed;
    };
    const Case cases[] = {
        {"weapon", 1, weapon(604, 1, 50, {{word::weapon::evaluated, 1}}), true},
        {"cursed weapon", 1, weapon(604, 1, 50, {{word::weapon::cursed, 1}}), false},
        {"cursed shield", 2, made(ItemCategory::Shield, 801, "Leather shld", {{word::shield::cursed, 1}}), false},
        {"wand", 2, wand(), true},
        {"cursed armor", 3, armor(50, 1), false},
        {"ring", 4, ring(0, 0, 1), true},
        {"cursed ring", 5, ring(1, -2, 1, 1), false},
        {"cursed necklace", 6, necklace(1, -2, 1, 1), false},
        {"light", 7, made(ItemCategory::Light, 51, "Lantern", {{word::light::turnsLeft, 20}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item& slot = equipmentSlot(c.slot);
        slot = c.worn;
        // The free record carries leftovers of an item that was there before.
        player.inventory[3] = weapon(601, 2, 50);
        clearItem(player.inventory[3]);
        notices().clear();
        removeItem(c.slot, player.inventory[3]);
        if (c.removed) {
            EXPECT_TRUE(notices().empty());
            // The target held a two-handed weapon before it was cleared. Since the comparison
            // covers all bytes, a word of that weapon still left after the move would fail here.
            EXPECT_TRUE(sameItem(player.inventory[3], c.worn));
            EXPECT_EQ(slot.category, ItemCategory::Empty);
        } else {
            EXPECT_EQ(notices(), std::vector<std::string>{"Item is cursed and cannot be removed."});
            EXPECT_TRUE(sameItem(slot, c.worn));
            EXPECT_EQ(player.inventory[3].category, ItemCategory::Empty);
        }
        // Empties the slot by hand, because a refused cursed item is still in it and the slot has
        // to be empty for the last check.
        slot = Item{};
    }
    player.inventory[3] = Item{};
    removeItem(1, player.inventory[3]);
    EXPECT_EQ(player.inventory[3].category, ItemCategory::Empty) << "an empty slot gives nothing";
}

// ---- jewel bonuses ----

TEST_F(Equipment, EveryBonusKindChangesItsFieldAndStrengthAndEnduranceTheMaximum) {
    for (const catalog::BonusKindRow& row : catalog::kBonusKinds) {
        SCOPED_TRACE(row.label);
        const Player before = player;
        const Item r = ring(row.code, 7, 1);
        applyJewelBonus(r);
        EXPECT_EQ(player.*row.field, before.*row.field + 7);
        // Codes 1 and 2 are strength and endurance, the two parts of the maximum: 130 plus the
        // modifier 7 gives 137. Current hit points stay at 100 either way, so wearing such a jewel
        // does not heal.
        const bool partOfMaximum = row.code == 1 || row.code == 2;
        EXPECT_EQ(player.maxHitPoints, partOfMaximum ? 137 : 130);
        EXPECT_EQ(player.hitPoints, 100);
        removeJewelBonus(r);
        // Removing must undo applying exactly. Comparing the whole player also catches a bonus
        // that leaks into a field other than the one named by the row.
        EXPECT_EQ(std::memcmp(&player, &before, sizeof(Player)), 0);
    }
    const Player before = player;
    // Applied twice and removed once on purpose. If one of these items did count, a net change of
    // 5 would remain, whereas a plain pair of calls would cancel out and hide it.
    for (const Item& other : {ring(0, 5, 1), ring(32, 5, 1), ring(-1, 5, 1), weapon(601, 1, 50), potion(1, 5)}) {
        applyJewelBonus(other);
        removeJewelBonus(other);
        applyJewelBonus(other);
    }
    EXPECT_EQ(std::memcmp(&player, &before, sizeof(Player)), 0)
        << "plain jewels, odd kinds and other items change nothing";
}

// The ring is evaluated, so its bonus counts at once: 130 + 5 = 135. It went into the right ring
// slot, which is number 4 for removeItem.
TEST_F(Equipment, AStrengthRingWornAndRemovedLeavesThePlayerAsBefore) {
    const Player before = player;
    player.inventory[0] = ring(1, 5, 1);
    wearItem(player.inventory[0]);
    EXPECT_EQ(player.strengthMod, 5);
    EXPECT_EQ(player.maxHitPoints, 135);
    EXPECT_EQ(player.hitPoints, 100);
    removeItem(4, player.inventory[0]);
    EXPECT_EQ(player.strengthMod, before.strengthMod);
    EXPECT_EQ(player.maxHitPoints, before.maxHitPoints);
    EXPECT_EQ(player.ringRight.category, ItemCategory::Empty);
}

// Follows dodgeMod through the life of one ring. It starts at 3, and wearing -4 gives -1. Lifting
// the curse turns the modifier into 4, so the field must rise by 8 to 7: 4 to take back the malus
// and 4 for the new bonus. Removing then subtracts 4 and is back at 3. A lift that changed the
// item without the field would end at -5.
TEST_F(Equipment, ACursedRingLiftedTurnsItsMalusIntoABonusAndLeavesNothingWhenRemoved) {
    player.dodgeMod = 3;
    player.inventory[0] = ring(8, -4, 0, 1);
    wearItem(player.inventory[0]);
    EXPECT_EQ(player.ringRight.props[word::jewel::evaluated], 1);
    EXPECT_EQ(player.dodgeMod, -1);
    liftCurses();
    EXPECT_EQ(player.ringRight.props[word::jewel::cursed], 0);
    EXPECT_EQ(player.ringRight.props[word::jewel::modifier], 4);
    EXPECT_EQ(player.dodgeMod, 7);
    removeItem(4, player.inventory[0]);
    EXPECT_EQ(player.dodgeMod, 3);
}

// Wearing an uncursed, unevaluated ring adds nothing. Evaluating it while it is worn must both set
// the flag and add the bonus, because removal later subtracts the bonus of an evaluated jewel.
TEST_F(Equipment, AnUnknownRingCountsOnlyOnceEvaluatedInItsSlot) {
    player.evaluateMagicItem = 1000;  // an evaluation that cannot fail
    player.inventory[0] = ring(5, 6, 0);
    wearItem(player.inventory[0]);
    EXPECT_EQ(player.intelligenceMod, 0);
    // "e" starts the evaluation, "4" picks the right ring slot, and Esc leaves the inventory
    // screen.
    reader.pushKeys({"e", "4", std::string(key::Esc)});
    inventoryCommand();
    EXPECT_EQ(player.ringRight.props[word::jewel::evaluated], 1);
    EXPECT_EQ(player.intelligenceMod, 6);
}

// The swap has to subtract the old 4 as well as add the new 9. Without the subtraction
// meleeCombatMod would be 13. The old necklace ends up in place 1, where the new one came from.
TEST_F(Equipment, ReplacingANecklaceLeavesOnlyTheNewBonus) {
    player.inventory[0] = necklace(7, 4, 1);
    player.inventory[1] = necklace(7, 9, 1);
    wearItem(player.inventory[0]);
    wearItem(player.inventory[1]);
    EXPECT_EQ(player.meleeCombatMod, 9);
    EXPECT_EQ(player.inventory[1].props[word::jewel::modifier], 4);
}

// Random walks over a few rings and necklaces: after every step each bonus
// field holds its value without jewels plus the evaluated worn jewels' bonuses.
TEST_F(Equipment, JewelBonusesAlwaysMatchTheEvaluatedWornJewels) {
    // Set before bare is copied, so that each walk starts with it and an evaluation step cannot
    // fail by chance.
    player.evaluateMagicItem = 1000;
    const std::vector<int> kinds{0, 1, 2, 5, 8, 20, 28, 31, 40};
    const Player bare = player;
    // The fixed seed makes a failing walk repeatable with the same build. Another standard library
    // may map the same mt19937 numbers to other values, so walk and step numbers need not agree
    // between platforms.
    std::mt19937 pick(2024);
    auto draw = [&pick](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(pick); };
    // About one jewel in four is cursed, and those always get a negative modifier from -1 to -6.
    // Uncursed ones are negative about one time in five, so the walks also cover a malus that
    // lifting curses must leave as it is. The evaluated flag is drawn separately, so a cursed
    // jewel may start out unknown.
    auto freshJewel = [&]() {
        const int category = draw(0, 1) == 0 ? ItemCategory::Ring : ItemCategory::Necklace;
        const int cursed = draw(0, 3) == 0 ? 1 : 0;
        const int size = draw(1, 6);
        return jewel(category, kinds[static_cast<std::size_t>(draw(0, static_cast<int>(kinds.size()) - 1))],
                     cursed == 1 ? -size : size * (draw(0, 4) == 0 ? -1 : 1), draw(0, 1), cursed);
    };
    // Works the expected fields out from scratch, starting at the player without jewels, instead
    // of following each step. A mistake in any earlier step therefore shows up as a lasting
    // difference. The maximum is checked against its four parts, for example 70 + 60 + 5 - 2 =
    // 133, and hit points must not move at all.
    auto check = [&](const std::string& step) {
        Player expected = bare;
        for (const Item* worn : {&player.ringRight, &player.ringLeft, &player.neck}) {
            if (!isJewel(*worn) || worn->props[word::jewel::evaluated] != 1) continue;
            // A kind without a field gives an empty result and adds nothing, the same as the item
            // code is expected to do.
            if (const auto field = bonusKindField(worn->props[word::jewel::bonusKind])) {
                expected.*field += worn->props[word::jewel::modifier];
            }
        }
        for (const catalog::BonusKindRow& row : catalog::kBonusKinds) {
            ASSERT_EQ(player.*row.field, expected.*row.field) << row.label << " after " << step;
        }
        ASSERT_EQ(player.maxHitPoints, player.strength + player.endurance + player.strengthMod + player.enduranceMod)
            << step;
        ASSERT_EQ(player.hitPoints, bare.hitPoints) << step;
    };
    for (int walk = 0; walk < 60; ++walk) {
        SCOPED_TRACE(walk);
        resetProgramState();
        installBackend(&reader);
        openMap(5, 5, 30, 30);
        level.levelNumber = 1;
        // Restores the strength, skills and hit points set up for this test, which the program
        // reset above does not know about.
        player = bare;
        for (int i = 0; i < 4; ++i) player.inventory[i] = freshJewel();
        for (int n = 0; n < 40; ++n) {
            // Slots 4 to 6 are the two rings and the neck, the places a jewel can be worn in. The
            // number is drawn even for steps that do not use it.
            const int slot = draw(4, 6);
            std::string step;
            switch (draw(0, 5)) {
                case 0: {
                    const int place = draw(0, 5);
                    // An empty place gets a new jewel first, so the walk does not run out of
                    // jewels after a number of drops.
                    if (player.inventory[place].category == ItemCategory::Empty) player.inventory[place] = freshJewel();
                    wearItem(player.inventory[place]);
                    step = "wear " + std::to_string(place);
                    break;
                }
                case 1:
                    // firstFreeSlot gives -1 when the pack is full, which must not be used as an
                    // index. The step then does nothing, but the check still runs.
                    if (firstFreeSlot() != -1) removeItem(slot, player.inventory[firstFreeSlot()]);
                    step = "remove " + std::to_string(slot);
                    break;
                case 2:
                    // Dropping works directly on the worn record, so it is a second way for a
                    // jewel to leave its slot, and the bonus has to go with it just as in
                    // removeItem.
                    dropItem(equipmentSlot(slot), player.x, player.y, 1);
                    clearItem(level.floorItems[cellIndex(player.x, player.y)]);  // walked away from it
                    step = "drop " + std::to_string(slot);
                    break;
                case 3:
                    reader.pushKeys({"e", std::to_string(slot), std::string(key::Esc)});
                    inventoryCommand();
                    step = "evaluate " + std::to_string(slot);
                    break;
                case 4:
                    liftCurses();
                    step = "lift curses";
                    break;
                default: {
                    const int place = draw(0, 5);
                    if (player.inventory[place].category == ItemCategory::Empty) player.inventory[place] = freshJewel();
                    // Here the jewel is in the pack. Its modifier may change sign, but the
                    // player's fields must not follow, and the check after the switch would see it
                    // if they did.
                    uncurseItem(player.inventory[place]);
                    step = "uncurse pack " + std::to_string(place);
                    break;
                }
            }
            check(step);
            // A failed ASSERT returns from the check lambda alone, not from the test. Without this
            // line the walk would go on and report the same difference after each further step.
            if (HasFatalFailure()) return;
        }
    }
}

// ---- curses ----

TEST_F(Equipment, LiftingCursesTurnsTheirValuesAroundByCategory) {
    // The three negative-looking words belong to different rules: to-hit and damage modifiers are
    // turned around, while the plain damage of 4 must stay 4.
    player.inventory[0] = weapon(604, 1, 50,
                                 {{word::weapon::cursed, 1},
                                  {word::weapon::toHitMod, -2},
                                  {word::weapon::damageMod, -3},
                                  {word::weapon::damage, 4}});
    player.inventory[1] = made(ItemCategory::Armor, 702, "Cuirboli Armor",
                               {{word::armor::cursed, 1},
                                {word::armor::armorClass, -3},
                                {word::armor::defenseMod, -10},
                                {word::armor::defenseMagic, -20},
                                {word::armor::magicMod, 0}});
    player.inventory[2] = made(ItemCategory::Shield, 802, "Cuirboli shld",
                               {{word::shield::cursed, 1},
                                {word::shield::armorClass, -3},
                                {word::shield::defenseMod, -1},
                                {word::shield::defenseMagic, -2},
                                {word::shield::magicMod, -4}});
    player.inventory[3] = potion(2, -6, 3, 1);
    player.inventory[4] = ring(3, -5, 0, 1);  // in the pack: no bonus to follow
    // Place 26 is the last of the 27 pack records, so a loop that stops one short would leave this
    // potion cursed.
    player.inventory[26] = potion(4, -1, 3, 1);
    player.inventory[5] = weapon(605, 1, 50, {{word::weapon::toHitMod, -2}});  // not cursed: left alone
    player.rightHand = weapon(607, 1, 50, {{word::weapon::cursed, 1}, {word::weapon::toHitMod, -1}});
    player.leftHand =
        made(ItemCategory::Shield, 801, "Leather shld", {{word::shield::cursed, 1}, {word::shield::armorClass, -2}});
    player.armor =
        made(ItemCategory::Armor, 701, " Leather Armor", {{word::armor::cursed, 1}, {word::armor::armorClass, -2}});
    player.neck = necklace(6, -2, 1, 1);
    // The necklace was assigned directly, so the malus it would have brought is written here by
    // hand. Lifting must move the field from -2 to 2, a change of 4.
    player.visionMod = -2;
    player.lightSlot = made(ItemCategory::Light, 51, "Lantern", {{2, 1}});
    const Item light = player.lightSlot;
    const Item plain = player.inventory[5];

    liftCurses();

    const Item& w = player.inventory[0];
    EXPECT_EQ(w.props[word::weapon::cursed], 0);
    EXPECT_EQ(w.props[word::weapon::toHitMod], 2);
    EXPECT_EQ(w.props[word::weapon::damageMod], 3);
    EXPECT_EQ(w.props[word::weapon::damage], 4) << "the base damage was never negated";
    const Item& a = player.inventory[1];
    EXPECT_EQ(a.props[word::armor::cursed], 0);
    EXPECT_EQ(a.props[word::armor::armorClass], 3);
    EXPECT_EQ(a.props[word::armor::defenseMod], 10);
    EXPECT_EQ(a.props[word::armor::defenseMagic], 20);
    const Item& s = player.inventory[2];
    EXPECT_EQ(s.props[word::shield::armorClass], 3);
    EXPECT_EQ(s.props[word::shield::defenseMod], 1);
    EXPECT_EQ(s.props[word::shield::defenseMagic], 2);
    EXPECT_EQ(s.props[word::shield::magicMod], 4);
    EXPECT_EQ(player.inventory[3].props[word::potion::cursed], 0);
    EXPECT_EQ(player.inventory[3].props[word::potion::modifier], 6);
    EXPECT_EQ(player.inventory[4].props[word::jewel::modifier], 5);
    EXPECT_EQ(player.dexterityMod, 0);
    EXPECT_EQ(player.inventory[26].props[word::potion::modifier], 1) << "all 27 records";
    EXPECT_TRUE(sameItem(player.inventory[5], plain));
    EXPECT_EQ(player.rightHand.props[word::weapon::toHitMod], 1);
    EXPECT_EQ(player.leftHand.props[word::shield::armorClass], 2);
    EXPECT_EQ(player.armor.props[word::armor::armorClass], 2);
    EXPECT_EQ(player.neck.props[word::jewel::modifier], 2);
    EXPECT_EQ(player.visionMod, 2);
    EXPECT_TRUE(sameItem(player.lightSlot, light)) << "lights are never cursed";

    // With the cursed flags at 0 a second call must find nothing to do. If it negated again, the
    // to-hit modifier would go from 2 back to -2.
    liftCurses();
    EXPECT_EQ(player.inventory[0].props[word::weapon::toHitMod], 2) << "a lifted curse stays lifted";
}

// The smallest 32-bit value has no positive counterpart: negating -2147483648 would need
// 2147483648, one more than fits, so the result is held at 2147483647.
TEST_F(Equipment, NegatingTheSmallestModifierDoesNotOverflow) {
    player.inventory[0] = ring(20, kMinInt, 0, 1);
    player.inventory[1] = weapon(604, 1, 50, {{word::weapon::cursed, 1}, {word::weapon::toHitMod, kMinInt}});
    liftCurses();
    EXPECT_EQ(player.inventory[0].props[word::jewel::modifier], kMaxInt);
    EXPECT_EQ(player.inventory[1].props[word::weapon::toHitMod], kMaxInt);

    // Adding and subtracting bonuses are held at the limits as well: kMaxInt - 1 plus 5 stops at
    // kMaxInt, and kMinInt minus 5 stays kMinInt instead of wrapping around.
    player.searchMod = kMaxInt - 1;
    applyJewelBonus(ring(20, 5, 1));
    EXPECT_EQ(player.searchMod, kMaxInt);
    player.strengthMod = kMinInt;
    removeJewelBonus(ring(1, 5, 1));
    EXPECT_EQ(player.strengthMod, kMinInt);
}

// ---- scrolls ----

TEST_F(Equipment, ScrollsReadWell) {
    player.readAncient = 1000;  // beats every difficulty of level 1
    struct Case {
        const char* what;
        Item item;
        // Run after the scroll has been read. The lambdas capture nothing and look at the global
        // player, so they see the state left by the current row.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"healing", scroll(1001, 20), [] { EXPECT_EQ(player.hitPoints, 120); }},
        {"healing up to the maximum", scroll(1001, 40), [] { EXPECT_EQ(player.hitPoints, 130); }},
        {"melee", scroll(1002, 11), [] { EXPECT_EQ(player.meleeCombat, 11); }},
        {"scan", scroll(1004, 12), [] { EXPECT_EQ(player.scan, 12); }},
        {"combat awareness", scroll(1013, 13), [] { EXPECT_EQ(player.combatAwareness, 13); }},
        {"use magic", scroll(1020, 14), [] { EXPECT_EQ(player.useMagicItem, 14); }},
        {"a skill at the top stays there", scroll(1003, 50), [] { EXPECT_EQ(player.dodge, kMaxInt); }},
        {"lift curse", scroll(1021, 11), [] { EXPECT_EQ(player.inventory[3].props[word::potion::modifier], 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.hitPoints = 100;
        player.meleeCombat = player.scan = player.combatAwareness = player.useMagicItem = 0;
        // Ten below the limit, so that the row with a modifier of 50 would overflow unless the sum
        // is held.
        player.dodge = kMaxInt - 10;
        player.experience = player.totalExperience = 0;
        // Only the lift curse row looks at this potion: its -4 has to become 4. It is made anew
        // for each row because that scroll changes it.
        player.inventory[3] = potion(1, -4, 2, 1);
        player.inventory[0] = c.item;
        notices().clear();
        readScroll(player.inventory[0]);
        c.check();
        EXPECT_EQ(player.experience, 2) << "the difficulty is paid";
        EXPECT_EQ(player.totalExperience, 2);
        // The title is taken from the row's own copy, since the record in the pack has been
        // emptied by now.
        EXPECT_EQ(notices(), std::vector<std::string>{"Read " + scrollTitle(c.item) + "."});
        EXPECT_EQ(player.inventory[0].category, ItemCategory::Empty);
    }
}

TEST_F(Equipment, EachSkillScrollRaisesItsOwnSkill) {
    player.readAncient = 1000;
    // The 19 types follow the order of kSkills, so type minus 1002 is the row's index: 1002 raises
    // row 0 and 1020 row 18. Reordering the table would make scrolls raise other skills.
    for (int type = 1002; type <= 1020; ++type) {
        SCOPED_TRACE(type);
        // Taken again for each type, so the raises of earlier scrolls are already included and
        // just the new difference of 15 is compared.
        Player before = player;
        player.inventory[0] = scroll(type, 15);
        readScroll(player.inventory[0]);
        int changed = 0;
        for (const SkillRow& row : kSkills) {
            if (player.*row.field != before.*row.field) {
                ++changed;
                EXPECT_EQ(player.*row.field, before.*row.field + 15) << row.label;
                if (type - 1002 != static_cast<int>(&row - kSkills.data())) ADD_FAILURE() << "raised " << row.label;
            }
        }
        EXPECT_EQ(changed, 1);
    }
}

TEST_F(Equipment, ScrollsThatCannotBeReadAreKept) {
    struct Case {
        const char* what;
        Item item;
        int readAncient;
        const char* notice;
        // Whether the attempt takes a random number. An unevaluated scroll is refused before the
        // check, so it must leave the random sequence where it was.
        bool draws;
    };
    const Case cases[] = {
        {"not evaluated", scroll(1001, 20, 2, 0), 1000, "Scroll not evaluated.", false},
        {"failed check", scroll(1001, 20, 2), 0, "Failed to read scroll.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.readAncient = c.readAncient;
        player.inventory[0] = c.item;
        const Player before = player;
        notices().clear();
        // Notes the first number after seed 77, then seeds again. If reading draws nothing, the
        // next randomK gives that same number; if it rolls for the check, the sequence has moved
        // on.
        seedRandom(77);
        const int next = randomK();
        seedRandom(77);
        readScroll(player.inventory[0]);
        EXPECT_EQ(notices(), std::vector<std::string>{c.notice});
        EXPECT_EQ(std::memcmp(&player, &before, sizeof(Player)), 0);
        EXPECT_EQ(randomK() != next, c.draws);
    }
}

TEST_F(Equipment, TheReadingScoreIsRoundedHalfToEven) {
    // readAncient 25 gives 2.5, rounded to 2; 35 gives 3.5, rounded to 4; 16
    // and a modifier of 1 give 2.6, rounded to 3.
    struct Case {
        int readAncient, intelligenceMod, difficulty;
        // True when the rounded score is below the difficulty: 2 against 3 can fail. The other two
        // rows have 4 against 4 and 3 against 3, where an equal score is enough.
        bool canFail;
    };
    for (const Case c : {Case{25, 0, 3, true}, Case{35, 0, 4, false}, Case{16, 1, 3, false}}) {
        SCOPED_TRACE(c.readAncient);
        player.readAncient = c.readAncient;
        player.intelligenceMod = c.intelligenceMod;
        bool failed = false;
        // One success proves little when failing is a matter of chance, so each row reads 40
        // scrolls and notes whether one was kept. Type 1002 raises melee combat and not
        // readAncient, so the score stays the same through the loop.
        for (int i = 0; i < 40; ++i) {
            player.inventory[0] = scroll(1002, 11, c.difficulty);
            readScroll(player.inventory[0]);
            failed = failed || player.inventory[0].category != ItemCategory::Empty;
        }
        EXPECT_EQ(failed, c.canFail);
    }
}

TEST_F(Equipment, TeleportLandsOnlyOnOpenUnhiddenCellsWithoutMonsters) {
    player.readAncient = 1000;
    // Takes away the open room made by SetUp. From here on the cells set below are the only ones a
    // landing could be tried on.
    clearLevel();
    auto setTile = [](int x, int y, int tile) { level.tiles[cellIndex(x, y)] = tile; };
    setTile(10, 10, TileCode::StairsUp);  // the reader stands on the stairs
    setTile(20, 20, TileCode::Floor);
    setTile(21, 20, TileCode::Water);
    level.floorItems[cellIndex(21, 20)] = food(103);  // an item does not stop it
    setTile(22, 20, TileCode::Floor);
    level.hiddenRoom[cellIndex(22, 20)] = 1;
    setTile(23, 20, TileCode::Floor);
    // A live monster on an otherwise good floor cell, so the refusal of (23, 20) can only come
    // from the monster.
    monsterSlot(4).typeId = 2011;
    monsterSlot(4).x = 23;
    monsterSlot(4).y = 20;
    monsterSlot(4).hitPoints = 10;
    // The door and the stairs down can be walked on but are not open cells for a landing, and so
    // they are left out of the accepted positions.
    setTile(24, 20, TileCode::DoorOpenEW);
    setTile(25, 20, TileCode::StairsDown);
    setTile(1, 1, TileCode::Floor);  // outside the drawn range 2..78
    std::vector<Position> landed;
    for (int i = 0; i < 40; ++i) {
        // Put back before each reading. The start cell is a staircase, so a reader who did not
        // move at all would show up in landed as a wrong position.
        player.x = 10;
        player.y = 10;
        player.inventory[0] = scroll(1022, 11);
        readScroll(player.inventory[0]);
        landed.push_back({player.x, player.y});
    }
    for (const Position p : landed)
        EXPECT_TRUE(p == (Position{20, 20}) || p == (Position{21, 20})) << p.x << "," << p.y;
    // Both cells must have been reached, not just one. This shows that water counts as open and
    // that the item lying on (21, 20) does not block it.
    EXPECT_NE(std::ranges::find(landed, Position{20, 20}), landed.end());
    EXPECT_NE(std::ranges::find(landed, Position{21, 20}), landed.end());

    // With nowhere to land the reader stays, and the game goes on.
    setTile(20, 20, TileCode::Wall);
    setTile(21, 20, TileCode::Wall);
    player.x = 10;
    player.y = 10;
    player.inventory[0] = scroll(1022, 11);
    readScroll(player.inventory[0]);
    // No allowed cell is left, so the search for one has to give up by itself. The scroll still
    // counts as read, as the notice below shows.
    EXPECT_EQ((Position{player.x, player.y}), (Position{10, 10}));
    EXPECT_EQ(notices().back(), "Read Scroll of Teleport.");
}

// ---- potions and food ----

TEST_F(Equipment, PotionEffectsWithTheirFloorsAndCaps) {
    player.useMagicItem = 1000;
    struct Case {
        const char* what;
        // Each row pairs a negative modifier with cursed 1 and a positive one with 0, and the
        // notice has a different word for the two kinds, such as "Improve" and "Decrease".
        int effect, modifier, cursed;
        std::function<void()> check;
        const char* notice;
    };
    // Strength and endurance also move the maximum, worked out after the floor is applied: 70 -
    // 100 is held at 1, so the maximum is 1 + 60 = 61. In the same way 60 - 80 gives 1 and a
    // maximum of 71. Vision is held between 1 and 43, so 40 + 5 gives 43, and health stops at the
    // maximum of 130.
    const Case cases[] = {
        {"strength", 1, 6, 0,
         [] {
             EXPECT_EQ(player.strength, 76);
             EXPECT_EQ(player.maxHitPoints, 136);
         },
         "Quaffed potion of Improve Str"},
        {"strength never below 1", 1, -100, 1,
         [] {
             EXPECT_EQ(player.strength, 1);
             EXPECT_EQ(player.maxHitPoints, 61);
         },
         "Quaffed potion of Decrease Str"},
        {"endurance never below 1", 2, -80, 1,
         [] {
             EXPECT_EQ(player.endurance, 1);
             EXPECT_EQ(player.maxHitPoints, 71);
         },
         "Quaffed potion of Decrease End"},
        {"dexterity grows its skills", 3, 2, 0,
         [] {
             EXPECT_EQ(player.dexterity, 52);
             EXPECT_GT(player.sword, 100);
             EXPECT_GT(player.picklock, 100);
             EXPECT_EQ(player.dodge, 100);
         },
         "Quaffed potion of Improve Dex"},
        {"dexterity lowered grows nothing", 3, -60, 1,
         [] {
             EXPECT_EQ(player.dexterity, 1);
             EXPECT_EQ(player.sword, 100);
         },
         "Quaffed potion of Decrease Dex"},
        {"agility", 4, 1, 0,
         [] {
             EXPECT_EQ(player.agility, 51);
             EXPECT_GT(player.dodge, 100);
             EXPECT_EQ(player.sword, 100);
         },
         "Quaffed potion of Improve Agl"},
        {"intelligence", 5, 3, 0,
         [] {
             EXPECT_EQ(player.intelligence, 53);
             EXPECT_GT(player.scan, 100);
         },
         "Quaffed potion of Improve Int"},
        {"intelligence never below 1", 5, -51, 1, [] { EXPECT_EQ(player.intelligence, 1); },
         "Quaffed potion of Decrease Int"},
        {"vision", 6, 2, 0, [] { EXPECT_EQ(player.vision, 42); }, "Quaffed potion of Improve Vis"},
        {"vision never above 43", 6, 5, 0, [] { EXPECT_EQ(player.vision, 43); }, "Quaffed potion of Improve Vis"},
        {"vision never below 1", 6, -50, 1, [] { EXPECT_EQ(player.vision, 1); }, "Quaffed potion of Decrease Vis"},
        {"health", 7, 20, 0, [] { EXPECT_EQ(player.hitPoints, 120); }, "Quaffed potion of Health"},
        {"health up to the maximum", 7, 31, 0, [] { EXPECT_EQ(player.hitPoints, 130); }, "Quaffed potion of Health"},
        {"harm that does not kill", 7, -99, 1, [] { EXPECT_EQ(player.hitPoints, 1); }, "Quaffed potion of Damage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Potions change the attributes for good, so all of them are set back for each row.
        // Otherwise the strength of 1 left by one row would spoil the maximum expected in the
        // next.
        player.strength = 70;
        player.endurance = 60;
        player.dexterity = player.agility = player.intelligence = 50;
        player.vision = 40;
        player.maxHitPoints = 130;
        player.hitPoints = 100;
        // A common starting value lets the checks tell which skills an attribute raises: dexterity
        // moves sword and picklock but not dodge, and agility the other way round for dodge and
        // sword.
        for (const SkillRow& row : kSkills) player.*row.field = 100;
        player.experience = player.totalExperience = 0;
        player.inventory[0] = potion(c.effect, c.modifier, 3, c.cursed);
        notices().clear();
        quaffOrEat(player.inventory[0]);
        c.check();
        // The difficulty passed to potion above is paid as experience, also for a cursed potion
        // that did harm.
        EXPECT_EQ(player.experience, 3);
        EXPECT_EQ(notices(), std::vector<std::string>{c.notice});
        EXPECT_EQ(player.inventory[0].category, ItemCategory::Empty);
    }
}

TEST_F(Equipment, PotionsNeverOverflowAnAttribute) {
    player.useMagicItem = 1000;
    // Strength is one below the limit, so adding 9 has to stop at kMaxInt. The maximum is then the
    // sum of two values at the limit and has to be held as well.
    player.strength = kMaxInt - 1;
    player.endurance = kMaxInt;
    player.inventory[0] = potion(1, 9);
    quaffOrEat(player.inventory[0]);
    EXPECT_EQ(player.strength, kMaxInt);
    EXPECT_EQ(player.maxHitPoints, kMaxInt);
    // One above the smallest value: taking away 9 would wrap around to a large positive number.
    // The result must be the floor of 1, the same as for an ordinary decrease.
    player.dexterity = kMinInt + 1;
    player.inventory[0] = potion(3, -9, 2, 1);
    quaffOrEat(player.inventory[0]);
    EXPECT_EQ(player.dexterity, 1);

    // A score from odd records is held too, and the check still works.
    player.useMagicItemMod = kMaxInt;
    // Two modifiers at the limit would overflow when added into the score. If the sum wrapped to a
    // negative score the check could fail, and the potion would still be in the pack.
    player.intelligenceMod = kMaxInt;
    player.inventory[0] = potion(6, 1);
    quaffOrEat(player.inventory[0]);
    EXPECT_EQ(player.inventory[0].category, ItemCategory::Empty);
}

TEST_F(Equipment, AFailedPotionIsKeptEvaluatedOrNot) {
    player.useMagicItem = 0;
    // Unlike a scroll, a potion may be tried without being evaluated. A failure must look the same
    // in both cases and must not set the flag, which the comparison of the whole player covers.
    for (const int evaluated : {0, 1}) {
        Item p = potion(1, 5);
        p.props[word::potion::evaluated] = evaluated;
        player.inventory[0] = p;
        const Player before = player;
        notices().clear();
        quaffOrEat(player.inventory[0]);
        EXPECT_EQ(notices(), std::vector<std::string>{"Nothing seemed to happen."});
        EXPECT_EQ(std::memcmp(&player, &before, sizeof(Player)), 0);
    }
}

TEST_F(Equipment, FoodHealsAndCoinsAreRefused) {
    struct Case {
        int typeId;
        int hitPoints;
        const char* notice;
    };
    // Starting at 100, meat heals 25, ale 10 and bread 5, taken from the catalog rows by food. No
    // magic score is set here, because eating needs no check.
    for (const Case c :
         {Case{101, 125, "Ate some meat."}, Case{102, 110, "Drank some ale."}, Case{103, 105, "Ate some bread."}}) {
        SCOPED_TRACE(c.typeId);
        player.hitPoints = 100;
        player.inventory[0] = food(c.typeId);
        notices().clear();
        quaffOrEat(player.inventory[0]);
        EXPECT_EQ(player.hitPoints, c.hitPoints);
        EXPECT_EQ(notices(), std::vector<std::string>{c.notice});
        EXPECT_EQ(player.inventory[0].category, ItemCategory::Empty);
    }
    player.hitPoints = 120;
    player.inventory[0] = food(101);
    quaffOrEat(player.inventory[0]);
    // 120 + 25 would be 145, so the meal is held at 130.
    EXPECT_EQ(player.hitPoints, 130) << "never above the maximum";

    // Coins share the Supply category with food, so the refusal has to go by type. It must leave
    // the coins in the pack and draw no random number, which the two seeds around the call show.
    for (const int coins : {104, 105}) {
        const Item bag = made(ItemCategory::Supply, coins, "Some coins", {{word::supply::quantity, 12}});
        player.inventory[0] = bag;
        const Player before = player;
        notices().clear();
        seedRandom(5);
        const int next = randomK();
        seedRandom(5);
        quaffOrEat(player.inventory[0]);
        EXPECT_EQ(notices(), std::vector<std::string>{"Cannot consume item."});
        EXPECT_EQ(std::memcmp(&player, &before, sizeof(Player)), 0);
        EXPECT_EQ(randomK(), next);
    }
}

TEST_F(Equipment, ACursedHealthPotionCanKill) {
    player.useMagicItem = 1000;
    player.hitPoints = 10;
    player.inventory[0] = potion(7, -10, 2, 1);
    // 10 - 10 leaves exactly 0, which already counts as death and ends the game with exit code 0.
    // The player is read afterwards, so the call has to run in this same process for its change to
    // be seen.
    EXPECT_EQ(exitCodeOf([] { quaffOrEat(player.inventory[0]); }), 0);
    EXPECT_EQ(player.hitPoints, 0);
}

// ---- from the inventory screen ----

TEST_F(Equipment, TheInventoryCommandsReachTheItems) {
    player.readAncient = player.useMagicItem = 1000;
    struct Case {
        const char* what;
        // Letters pick pack places, with "a" for place 0, and digits pick equipment slots. A
        // trailing space answers the wait after the notice, so that the Esc added below is left
        // for the screen itself. Rows without a notice have no space.
        std::vector<std::string> keys;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"wield", {"w", "a"}, [] { EXPECT_EQ(player.rightHand.typeId, 604); }},
        {"remove into the first free place",
         {"w", "a", "m", "1"},
         [] {
             EXPECT_EQ(player.rightHand.category, ItemCategory::Empty);
             EXPECT_EQ(player.inventory[0].typeId, 604);
         }},
        {"a slot digit wears nothing", {"w", "1"}, [] { EXPECT_EQ(player.rightHand.category, ItemCategory::Empty); }},
        {"read a scroll", {"r", "b", " "}, [] { EXPECT_EQ(player.hitPoints, 115); }},
        {"read a potion: nothing", {"r", "c"}, [] { EXPECT_EQ(player.inventory[2].category, ItemCategory::Potion); }},
        {"quaff a potion", {"q", "c", " "}, [] { EXPECT_EQ(player.vision, 4); }},
        {"eat", {"Q", "d", " "}, [] { EXPECT_EQ(player.hitPoints, 105); }},
        {"quaff a scroll: nothing", {"q", "b"}, [] { EXPECT_EQ(player.inventory[1].category, ItemCategory::Scroll); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows move or use up these items, so pack, right hand, hit points and vision are set
        // again each time. The checks follow from them: 100 + 15 for the scroll, 2 + 2 for the
        // vision potion and 100 + 5 for the bread.
        for (Item& item : player.inventory) item = Item{};
        player.rightHand = Item{};
        player.hitPoints = 100;
        player.vision = 2;
        player.inventory[0] = weapon(604, 1, 50);
        player.inventory[1] = scroll(1001, 15);
        player.inventory[2] = potion(6, 2);
        player.inventory[3] = food(103);
        std::vector<std::string> script = c.keys;
        script.emplace_back(key::Esc);
        reader.pushKeys(script);
        inventoryCommand();
        c.check();
    }
}
