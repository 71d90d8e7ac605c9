#include "platform/web/web_key_map.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/key_map.h"

namespace {

// clang-format off
// The stored text as UTF-8 into the buffer, cut at its size; -1 when none is
// stored or the page may keep nothing.
EM_JS(int, readStoredKeyMap, (char* buffer, int size), {
    let text = null;
    try { text = localStorage.getItem('gravemire.keys'); } catch (e) {}
    if (text === null) return -1;
    stringToUTF8(text, buffer, size);
    return Math.min(lengthBytesUTF8(text), size - 1);
});

// What the editor shows: the example for an empty store, and the warnings.
EM_JS(void, showKeyMap, (const char* example, const char* warnings), {
    const g = Module.gravemire;
    g.keyMapExample = UTF8ToString(example);
    g.keyMapWarnings = UTF8ToString(warnings);
    if (g.onKeyMap) g.onKeyMap();
});

EM_JS(int, takeKeyMapChange, (), {
    const changed = Module.gravemire.keyMapChanged === true;
    Module.gravemire.keyMapChanged = false;
    return changed ? 1 : 0;
});
// clang-format on

}  // namespace

void usePageKeyMap() {
    std::string text(kLongestKeyMap + 1, '\0');
    const int length = readStoredKeyMap(text.data(), static_cast<int>(text.size()));
    text.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    std::vector<KeyMapWarning> warnings;
    useKeyMap(KeyMap::parse(text, warnings));
    std::string shown;
    for (std::size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i) shown += describe(warnings[i]) + "\n";
    if (warnings.size() > kWarningsShown)
        shown += std::to_string(warnings.size() - kWarningsShown) + " more lines left out\n";
    const std::string example(keyMapExample());
    showKeyMap(example.c_str(), shown.c_str());
}

void usePageKeyMapIfChanged() {
    if (takeKeyMapChange() != 0) usePageKeyMap();
}
