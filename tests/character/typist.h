#pragma once
// Someone at the keyboard, in the words the character tests use.

#include <string>
#include <string_view>

#include "platform/headless/headless_backend.h"
#include "platform/screen.h"

class Typist : public HeadlessBackend {
public:
    void press(std::string_view keyText) { pushKey(keyText); }
    // A typed answer ended with Enter.
    void answer(std::string_view text) {
        type(text);
        press(key::Enter);
    }
    std::size_t unpressed() const { return pendingKeys(); }
};
