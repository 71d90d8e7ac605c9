#pragma once
// Key scripts: plain text a person can write, turned into the key texts the game reads.
//
//   Up Down Left Right Home End PgUp PgDn Insert Delete  extended keys
//   F1 .. F12  Esc  Enter  Backspace  Tab  Space  Close   named keys
//   Shift+Up .. Shift+PgDn  Ctrl+P                        runs and the message log
//   Q  <  ?  +                                            any single character is itself
//   "Conan"                                               types each character of the text
//   # to the end of the line                              a comment (Hash and Quote type # and ")
//   Up*5                                                  a key repeated five times

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KeyScript {
    std::vector<std::string> keys;
    std::string error;  // empty when the script parsed
};

KeyScript parseKeyScript(std::string_view text);

// How a script writes the key text: its name where it has one, else the text itself.
std::string keyScriptName(std::string_view text);
