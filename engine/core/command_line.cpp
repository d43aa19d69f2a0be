/*
 * Keeps the process's arguments in one static list and answers switch lookups by scanning it on
 * each call. set() replaces the whole list and should run before any lookup.
 */
#include "engine/core/command_line.hpp"

#include <charconv>

namespace engine {

namespace {
// Built on first use, so it does not depend on the order of static initialisation.
std::vector<std::string>& storage() {
    static std::vector<std::string> args;
    return args;
}
}  // namespace

void CommandLine::set(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    set(std::move(args));
}

void CommandLine::set(std::vector<std::string> args) { storage() = std::move(args); }

const std::vector<std::string>& CommandLine::args() { return storage(); }

// Matches whole arguments only: "--name=value" does not count as "--name".
bool CommandLine::has(std::string_view flag) {
    for (auto& a : storage())
        if (a == flag) return true;
    return false;
}

std::optional<std::string> CommandLine::value(std::string_view name) {
    std::optional<std::string> found;
    const auto& args = storage();
    std::string joined = std::string(name) + "=";
    for (size_t i = 0; i < args.size(); ++i) {
        // Scanning continues after a match, so "--port 1 --port=2" gives "2". A bare name at the
        // very end has no value and leaves an earlier one in place.
        if (args[i] == name && i + 1 < args.size())
            found = args[i + 1];
        else if (args[i].rfind(joined, 0) == 0)
            found = args[i].substr(joined.size());
    }
    return found;
}

std::optional<long long> parse_int(std::string_view text) {
    // from_chars accepts a minus sign but not a plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Overflow sets ec, and trailing text as in "12x" leaves end short of the text's end; both
    // give nullopt.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

}  // namespace engine
