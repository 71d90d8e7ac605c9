#include "platform/key_map_file.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absoluteFolder(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr) return std::nullopt;
    fs::path folder(value);
    // A relative folder would move with the folder the game is started in.
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

// The path as UTF-8 on every system (a wide Windows path need not fit the code page).
std::string shownPath(const fs::path& file) {
    const std::u8string utf8 = file.u8string();
    return {utf8.begin(), utf8.end()};
}

void writeExample(const fs::path& file, std::ostream& errors) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string_view example = keyMapExample();
    out.write(example.data(), static_cast<std::streamsize>(example.size()));
    out.close();
    if (!out) errors << "gravemire: could not write the example key map " << shownPath(file) << '\n';
}

}  // namespace

std::optional<fs::path> keyMapPath() {
#ifdef _WIN32
    if (const std::optional<fs::path> appData = absoluteFolder("APPDATA")) return *appData / "gravemire" / "keys.conf";
#endif
    if (const std::optional<fs::path> config = absoluteFolder("XDG_CONFIG_HOME"))
        return *config / "gravemire" / "keys.conf";
    if (const std::optional<fs::path> home = absoluteFolder("HOME"))
        return *home / ".config" / "gravemire" / "keys.conf";
    return std::nullopt;
}

KeyMap loadKeyMapFile(const fs::path& file, std::ostream& errors) {
    const std::string name = shownPath(file);
    std::error_code error;
    // Only where nothing is, not even a link to nowhere, is the example written.
    if (fs::symlink_status(file, error).type() == fs::file_type::not_found) {
        writeExample(file, errors);
        return {};
    }
    const fs::file_status status = fs::status(file, error);
    // A folder, a pipe or a device would not read as a file, or never end.
    if (error || status.type() != fs::file_type::regular) {
        errors << "gravemire: " << name << " is not a file; the game's own keys stand\n";
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(kLongestKeyMap + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad() || (!in && !in.eof())) {
        errors << "gravemire: could not read " << name << "; the game's own keys stand\n";
        return {};
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLongestKeyMap) {
        // A line cut in half would read as a mistake of its own.
        text.resize(kLongestKeyMap);
        text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        errors << "gravemire: " << name << " is longer than " << kLongestKeyMap / 1024
               << " KB; only the lines before that are read\n";
    }
    std::vector<KeyMapWarning> warnings;
    KeyMap map = KeyMap::parse(text, warnings);
    for (std::size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i)
        errors << "gravemire: " << name << ", " << describe(warnings[i]) << '\n';
    if (warnings.size() > kWarningsShown)
        errors << "gravemire: " << name << ": " << warnings.size() - kWarningsShown << " more lines left out\n";
    return map;
}

void usePlayersKeyMap(std::ostream& errors) {
    const std::optional<fs::path> file = keyMapPath();
    useKeyMap(file ? loadKeyMapFile(*file, errors) : KeyMap{});
}
