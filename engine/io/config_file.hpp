#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json_util.hpp"

namespace engine {

// A sectioned settings file:
//
//   [section]
//   key=<one JSON value>
//
// Each value keeps its type across a save and a load (a real is always
// written with a decimal point or an exponent, so 1.0 reads back as a real
// and 1 as an int). Lines starting with ';' or '#' and blank lines are
// skipped. Sections and keys keep the order they were first set in.
class ConfigFile {
public:
    // Files larger than this are refused rather than read. Real settings
    // files are a few kilobytes; the cap also bounds the parse time of a
    // damaged file (member lookup in an ordered record grows with its size).
    static constexpr size_t MAX_FILE_BYTES = 256 * 1024;
    static constexpr int MAX_VALUE_DEPTH = 64;

    // Refuses (with a message, changing nothing) a value holding a NaN or an
    // infinity or invalid UTF-8, and a section or key name that could not be
    // read back (empty, edge spaces, control characters, "[" "]" "=" ";" "#").
    std::string set_value(std::string_view section, std::string_view key, const Json& value);
    // A copy of the stored value, or `fallback` when there is none.
    Json get_value(std::string_view section, std::string_view key, const Json& fallback = Json()) const;

    bool has_section(std::string_view section) const;
    bool has_section_key(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> section_keys(std::string_view section) const;
    void erase_section(std::string_view section);
    // A section left with no keys is removed with its last key.
    void erase_section_key(std::string_view section, std::string_view key);
    void clear();

    // Replaces the contents with the file's. A missing, unreadable or
    // malformed file gives a message and leaves the contents as they were.
    std::string load(const std::string& path);
    std::string parse(std::string_view text);
    // Replaces the contents with every line of `text` that reads, and gives
    // one message (naming its line number) per line that does not. A key
    // under a section header that does not read is skipped too, rather than
    // filed under the section before it.
    std::vector<std::string> parse_readable(std::string_view text);
    std::string to_text() const;
    // Writes the whole file through write_file_atomic.
    std::string save(const std::string& path) const;

private:
    // Stops at the first bad line, or with `skipped`, notes it there and goes on.
    std::string _parse(std::string_view text, std::vector<std::string>* skipped);

    Json _sections = Json::object();  // section name -> object of key -> value
};

}  // namespace engine
