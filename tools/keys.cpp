// Writes the key table made from the command table into the files that list
// the keys for their readers (docs/keys.md, packaging/gravemire.6), or checks
// that they hold it.

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/key_table.h"

namespace {

constexpr std::string_view kUsage =
    "usage: gravemire-keys (--check | --update) FILE...\n"
    "       gravemire-keys (--markdown | --man)\n"
    "  Makes the key table from the command table. --check exits 1 when a file's\n"
    "  table (between its marks) is not the one made now; --update writes it there.\n"
    "  FILE is Markdown (.md) or a manual page (.6). --markdown and --man print it.\n";

std::optional<std::string> readFile(const std::string& path) {
    // Binary mode leaves line endings as they are, so that the comparison and the rewrite work on
    // the file's exact bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// 0 when the file holds the table (or was brought up to date), 1 when it did not, 2 when it cannot be used.
int handle(const std::string& path, bool update) {
    const std::optional<KeyTableFormat> format = keyTableFormatOf(path);
    if (!format) {
        std::cerr << "gravemire-keys: " << path << ": neither Markdown (.md) nor a manual page (.6)\n";
        return 2;
    }
    const std::optional<std::string> text = readFile(path);
    if (!text) {
        std::cerr << "gravemire-keys: " << path << ": cannot be read\n";
        return 2;
    }
    // The result is the whole file with only the part between the marks replaced, so any
    // difference from the text read lies in the table.
    const std::optional<std::string> made = withKeyTable(*text, *format);
    if (!made) {
        const KeyTableMarks marks = keyTableMarks(*format);
        std::cerr << "gravemire-keys: " << path << ": the table's marks are not there once each, in order:\n  "
                  << marks.begin << "\n  " << marks.end << "\n";
        return 2;
    }
    // A file that is up to date is never opened for writing, even with --update.
    if (*made == *text) return 0;
    if (!update) {
        std::cerr << "gravemire-keys: " << path << ": the key table differs from the command table's;"
                  << " run gravemire-keys --update " << path << "\n";
        return 1;
    }
    // Opening empties the file, which is possible here because its text was read whole and the new
    // text is complete.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << *made;
    // Small writes wait in the stream's buffer. Flushing sends them on now, so that a full disk is
    // reported here and not lost when the stream closes.
    if (!out.flush()) {
        std::cerr << "gravemire-keys: " << path << ": cannot be written\n";
        return 2;
    }
    std::cout << "gravemire-keys: " << path << ": key table written\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--markdown") {
        std::cout << keyTable(KeyTableFormat::Markdown);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--man") {
        std::cout << keyTable(KeyTableFormat::ManPage);
        return 0;
    }
    // Both modes need at least one file, hence three arguments counting the program's name.
    if (argc < 3 || (std::string_view(argv[1]) != "--check" && std::string_view(argv[1]) != "--update")) {
        std::cerr << kUsage;
        return 2;
    }
    const bool update = std::string_view(argv[1]) == "--update";
    // The codes rise with how bad the outcome is, so the largest is the exit code. Files giving 0,
    // 2 and 1 exit with 2, and a bad file does not keep the later ones from being handled.
    int worst = 0;
    for (int i = 2; i < argc; ++i) worst = std::max(worst, handle(argv[i], update));
    return worst;
}
