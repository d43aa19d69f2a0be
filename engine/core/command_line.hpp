#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The process's user arguments (everything after the program name), kept
// for code that reads its switches long after main() has run.
class CommandLine {
public:
    static void set(int argc, const char* const* argv);
    static void set(std::vector<std::string> args);
    static const std::vector<std::string>& args();
    static bool has(std::string_view flag);
    // "--name value" or "--name=value"; the later one wins.
    static std::optional<std::string> value(std::string_view name);
};

// A whole decimal integer (optional sign, no spaces or trailing text).
std::optional<long long> parse_int(std::string_view text);

}  // namespace engine
