#include "tools/key_table.h"

#include <algorithm>

#include "shell/command_loop.h"

namespace {

constexpr KeyTableMarks kMarkdownMarks{
    "<!-- keys: made from the command table by gravemire-keys; edit the table, not these lines -->",
    "<!-- end of keys -->"};
constexpr KeyTableMarks kManPageMarks{
    ".\\\" keys: made from the command table by gravemire-keys; edit the table, not these lines", ".\\\" end of keys"};

std::string markdownKey(std::string_view name) {
    std::string cell;
    for (const char ch : name) {
        if (ch == '|') cell += '\\';
        cell += ch;
    }
    // A key is shown as typed; a name of words (the close button) as words.
    return name.find(' ') == std::string_view::npos ? "`" + cell + "`" : cell;
}

// Text safe on a line of roff: no escapes but the ones meant, no request at the start.
std::string roff(std::string_view text, bool minusSigns) {
    std::string out;
    for (const char ch : text) {
        if (ch == '\\') {
            out += "\\e";
        } else if (ch == '-' && minusSigns) {
            out += "\\-";
        } else {
            out += ch;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

std::optional<KeyTableFormat> keyTableFormatOf(std::string_view fileName) {
    if (fileName.ends_with(".md")) return KeyTableFormat::Markdown;
    if (fileName.ends_with(".6")) return KeyTableFormat::ManPage;
    return std::nullopt;
}

KeyTableMarks keyTableMarks(KeyTableFormat format) {
    return format == KeyTableFormat::Markdown ? kMarkdownMarks : kManPageMarks;
}

std::string keyTable(KeyTableFormat format) {
    std::size_t widest = 0;
    for (const Command& c : commandTable()) widest = std::max(widest, keyNameOf(c).size());
    // Wide enough that every description starts on its key's line.
    const std::string item = ".TP " + std::to_string(widest + 2) + "n\n";
    // A manual page lists the keys without a blank line between them.
    std::string out = format == KeyTableFormat::Markdown ? "\n| key | what it does |\n|---|---|\n" : ".PD 0\n";
    for (const Command& c : commandTable()) {
        if (c.does.empty()) continue;
        const std::string_view name = keyNameOf(c);
        if (format == KeyTableFormat::Markdown) {
            out += "| " + markdownKey(name) + " | " + std::string(c.does) + " |\n";
        } else {
            // Keys read better as keys in bold, keys with spaces (the close button) as words.
            out += item + std::string(name.find(' ') == std::string_view::npos ? ".B " : "") + roff(name, true) + "\n" +
                   roff(c.does, false) + "\n";
        }
    }
    // Blank lines around the Markdown table keep the marks out of it.
    out += format == KeyTableFormat::ManPage ? ".PD\n" : "\n";
    return out;
}

std::optional<std::string> withKeyTable(std::string_view text, KeyTableFormat format) {
    const KeyTableMarks marks = keyTableMarks(format);
    const std::string begin = std::string(marks.begin) + "\n", end = std::string(marks.end) + "\n";
    const std::size_t b = text.find(begin);
    if (b == std::string_view::npos || (b != 0 && text[b - 1] != '\n')) return std::nullopt;
    const std::size_t from = b + begin.size();
    const std::size_t e = text.find(end, from);
    if (e == std::string_view::npos || text[e - 1] != '\n') return std::nullopt;
    if (text.find(begin, from) != std::string_view::npos || text.find(end, e + end.size()) != std::string_view::npos)
        return std::nullopt;
    return std::string(text.substr(0, from)) + keyTable(format) + std::string(text.substr(e));
}
