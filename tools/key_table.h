#pragma once
// The key table of docs/keys.md and of the manual page's KEYS section, made
// from the command table, so that a key added there is listed in both.

#include <optional>
#include <string>
#include <string_view>

// The lines that open and close the made part of each kind of file.
struct KeyTableMarks {
    std::string_view begin;
    std::string_view end;
};

// The kind of file by its name: Markdown (".md") or a manual page (".6"); none for any other.
enum class KeyTableFormat { Markdown, ManPage };
std::optional<KeyTableFormat> keyTableFormatOf(std::string_view fileName);
KeyTableMarks keyTableMarks(KeyTableFormat format);

// The table's lines, between the marks (the marks not included).
std::string keyTable(KeyTableFormat format);

// The text with the lines between its marks replaced by the table; none when
// the marks are missing, out of order, or there twice.
std::optional<std::string> withKeyTable(std::string_view text, KeyTableFormat format);
