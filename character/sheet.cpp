/*
 * Prints the character sheet and runs the improvement screen, both by walking the attribute and
 * skill tables. In the improvement loop an answer is first compared with the code words, then
 * leadingNumber turns it into a number that picks an attribute or a skill. A purchase changes the
 * player record directly and redraws the screen, because raising one attribute can also raise the
 * skills based on it.
 */
#include "character/sheet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "character/attributes.h"
#include "display/messages.h"
#include "platform/screen.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/settings.h"
#include "state/sound.h"
#include "state/table.h"

namespace {

constexpr std::int32_t kAttributeCost = 1000;
constexpr int kPromptRow = 58;
// Beyond this no answer can name a stat, and rounding it would not fit an int.
constexpr double kLargestAnswer = 1e9;

struct LabelledValue {
    std::string_view label;
    PlayerValue field;
};

constexpr std::array<LabelledValue, 6> kCombatModifiers{{
    {"To-Hit mod:", &Player::toHitMod},
    {"Damage mod:", &Player::damageMod},
    {"Defense mod:", &Player::defenseMod},
    {"Armor mod:", &Player::armorMod},
    {"Magic Att mod:", &Player::magicAttackMod},
    {"Magic Def mod:", &Player::magicDefenseMod},
}};

constexpr std::array<LabelledValue, 4> kTotals{{
    {"Max HP:", &Player::maxHitPoints},
    {"Current HP:", &Player::hitPoints},
    {"Experience:", &Player::experience},
    {"Total Exp:", &Player::totalExperience},
}};

struct CodeWord {
    std::string_view word;
    std::int32_t Settings::*mode;
};

constexpr std::array<CodeWord, 2> kCodeWords{{
    {"zorbleplunk", &Settings::cheatMode},
    {"wimblorft", &Settings::eggMode},
}};

// " (+2)" or " (-3)" after a value on the sheet.
std::string bracketedModifier(std::int32_t value) { return " (" + signedNumberText(value) + ")"; }

// The combat modifiers sit right after their labels: " +10", but "-3".
std::string combatModifier(std::int32_t value) {
    return value >= 0 ? " " + signedNumberText(value) : numberText(value);
}

void printValueRow(int row, int column, std::string_view label, std::int32_t value) {
    locate(row, column);
    print(label);
    printNumber(value);
}

// Leaves the colour at white on black, which the rows printed after a heading rely on.
void printHeading(int row, int column, std::string_view text) {
    setColor(color::Yellow, color::Black);
    locate(row, column);
    print(text);
    setColor(color::White, color::Black);
}

// "8 (30) (agl) Melee Combat:"
std::string improvementLabel(const SkillRow& skill) {
    // Only dexterity, agility and intelligence have a baseTag, and the skills use no other base; a
    // skill based on Strength would show empty brackets.
    return std::to_string(skill.screenNumber) + " (" + std::to_string(skill.cost) + ") (" +
           std::string(kAttributes[static_cast<std::size_t>(skill.base)].baseTag) + ") " + std::string(skill.label) +
           ":";
}

std::string askWhatToImprove() {
    setColor(color::White, color::Black);
    locate(kPromptRow, 2);
    const std::string answer = readLine("Enter number of stat to improve? ");
    // A long answer runs on into the rows below; wipe them too.
    const int lastRow = std::min(cursorRow(), kTextRows);
    locate(kPromptRow, 2);
    print(std::string(79, ' '));
    // Does not run when the cursor is still on the prompt row; the cap at kTextRows keeps it on
    // the screen.
    for (int row = kPromptRow + 1; row <= lastRow; ++row) {
        locate(row, 1);
        print(std::string(kTextColumns, ' '));
    }
    return answer;
}

void flipModeOnCodeWord(const std::string& answer) {
    if (const CodeWord* code = rowWhere(kCodeWords, &CodeWord::word, answer)) {
        // Any value other than 1 becomes 1, so entering the same word twice turns the mode on and
        // off again.
        settings.*code->mode = settings.*code->mode == 1 ? 0 : 1;
    }
}

void improveAttribute(const AttributeRow& attribute) {
    // Experience is tested before the limit, so a player with 999 experience and Vision at 43 gets
    // the cost notice, not the maximum one.
    if (player.experience < kAttributeCost) {
        showNotice("Attributes require at least 1000 xp to upgrade. Press any key.");
        return;
    }
    // Vision can still go from 42 to 43, and is refused from 43 on.
    if (attribute.upperLimit != 0 && player.*attribute.field >= attribute.upperLimit) {
        showNotice(std::string(attribute.label) + " is already at max amount.");
        return;
    }
    addHeld(player.*attribute.field, 1);
    player.experience -= kAttributeCost;
    // The follow-up takes no arguments and can work only from the player record, so the raised
    // value must be stored before this call.
    if (attribute.afterRaise != nullptr) attribute.afterRaise();
    playSound(Effect::Purchase);
    drawImprovementScreen();
}

void improveSkill(const SkillRow& skill) {
    if (player.experience < skill.cost) {
        showNotice(std::string(skill.noticeName) + " requires " + std::to_string(skill.cost) +
                   " xp to upgrade. Press any key.");
        return;
    }
    // The gain is worked out from the value before the raise.
    addHeld(player.*skill.field, skillGain(player.*skill.field));
    player.experience -= skill.cost;
    playSound(Effect::Purchase);
    drawImprovementScreen();
}

// Numbers 1 to 7 are the attributes, 8 to 26 the skills; any other does nothing.
void improveStat(int number) {
    // Screen numbers start at 1 and the table at 0, so 6 picks index 5, Vision. The 0 that stands
    // for an unreadable answer fails both tests.
    if (number >= 1 && number <= static_cast<int>(kAttributes.size())) {
        improveAttribute(kAttributes[static_cast<std::size_t>(number - 1)]);
        return;
    }
    if (const SkillRow* skill = rowWhere(kSkills, &SkillRow::screenNumber, number)) improveSkill(*skill);
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Returns its starting place when no digit stands there, which tells the caller that this part of
// the number is missing.
std::size_t skipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) ++at;
    return at;
}

}  // namespace

// First measures the number by hand, then has from_chars convert exactly that piece. " 12.5xp" is
// cut to "12.5" and gives 12, "11.5" also gives 12, and "8e1" gives 80.
int leadingNumber(std::string_view answer) {
    std::size_t at = answer.find_first_not_of(' ');
    if (at == std::string_view::npos) return 0;
    answer.remove_prefix(at);
    // The number is the longest start of the form [sign] digits [. digits] [e [sign] digits].
    at = 0;
    if (at < answer.size() && (answer[at] == '+' || answer[at] == '-')) ++at;
    const std::size_t wholeEnd = skipDigits(answer, at);
    std::size_t end = wholeEnd;
    bool hasDigits = wholeEnd > at;
    if (end < answer.size() && answer[end] == '.') {
        const std::size_t fractionEnd = skipDigits(answer, end + 1);
        // Digits on one side of the point are enough: "5." and ".5" are numbers, "." and "-" are
        // not.
        hasDigits = hasDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!hasDigits) return 0;
    if (end < answer.size() && (answer[end] == 'e' || answer[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < answer.size() && (answer[exponent] == '+' || answer[exponent] == '-')) ++exponent;
        const std::size_t exponentEnd = skipDigits(answer, exponent);
        // An exponent counts only with digits, so "8e+" is read as 8.
        if (exponentEnd > exponent) end = exponentEnd;
    }
    std::string_view number = answer.substr(0, end);
    // At least one digit was found above, so the piece is not empty and front() is valid.
    if (number.front() == '+') number.remove_prefix(1);  // from_chars takes no plus sign
    double value = 0.0;
    const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || stop != number.data() + number.size()) return 0;
    if (!(std::fabs(value) <= kLargestAnswer)) return 0;
    return roundHalfEven(value);
}

void showCharacterSheet() {
    printHeading(6, 2, "Attributes (Modifier)");
    int row = 8;
    // Rows are two apart: seven attributes fill 8 to 20, the combat modifiers 24 to 34 and the
    // totals 38 to 44. A further attribute would close the gap.
    for (const AttributeRow& attribute : kAttributes) {
        printValueRow(row, 2, std::string(attribute.label) + ":", player.*attribute.field);
        print(bracketedModifier(player.*attribute.modifier));
        row += 2;
    }
    row = 24;
    for (const LabelledValue& modifier : kCombatModifiers) {
        locate(row, 2);
        print(modifier.label);
        print(combatModifier(player.*modifier.field));
        row += 2;
    }
    row = 38;
    for (const LabelledValue& total : kTotals) {
        printValueRow(row, 2, total.label, player.*total.field);
        row += 2;
    }
    printHeading(6, 30, "Skills (Modifier)");
    row = 8;
    for (const SkillRow& skill : kSkills) {
        printValueRow(row, 30, std::string(skill.label) + ":", player.*skill.field);
        print(bracketedModifier(player.*skill.modifier));
        row += 2;
    }
}

// Draws over the old screen without clearing it, so it can be called after each purchase.
void drawImprovementScreen() {
    setColor(color::Yellow, color::Black);
    printCentered(2, "Improve Chracter");
    printHeading(6, 2, "Attributes");
    printHeading(8, 2, "1000 xp required");
    int row = 10;
    // Must count in table order from 1, as improveStat turns the typed number back into an index.
    int number = 1;
    for (const AttributeRow& attribute : kAttributes) {
        printValueRow(row, 2, std::to_string(number) + " " + std::string(attribute.label) + ":",
                      player.*attribute.field);
        row += 2;
        ++number;
    }
    locate(24, 2);
    print("Max HP = str + end");
    printHeading(6, 25, "Skills (required xp) (attr base)");
    row = 8;
    for (const SkillRow& skill : kSkills) {
        printValueRow(row, 25, improvementLabel(skill), player.*skill.field);
        row += 2;
    }
    setColor(color::Yellow, color::Black);
    printCentered(52, "Enter number of stat to improve. Q to quit.");
    setColor(color::White, color::Black);
    // The trailing spaces wipe a longer old value.
    printValueRow(56, 2, "Available Experience:", player.experience);
    print(std::string(40, ' '));
}

void improveCharacter() {
    setColor(color::White, color::Black);
    clearScreen();
    drawImprovementScreen();
    for (;;) {
        const std::string answer = askWhatToImprove();
        if (!answer.empty()) {
            flipModeOnCodeWord(answer);
            improveStat(leadingNumber(answer));
        }
        // Tested last: "q" has already passed through as the number 0 and bought nothing.
        if (answer == "Q" || answer == "q") break;
    }
    clearScreen();
}
