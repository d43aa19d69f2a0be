/*
 * Counts how often each named step is reached and makes the chosen hit fail or kill the process.
 * The rules and counts live in one heap object, made from the environment on first use or by
 * arm(), and never freed. While none exists, reach() returns 0 without taking a lock; otherwise
 * the mutex guards both lists.
 */
#include "engine/io/fault_point.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

namespace {

struct Rule {
    std::string step;
    long hit = 0;
    bool and_later = false;  // "@<n>+": the n-th time and every time after
    bool kill = false;
};

struct Armed {
    std::vector<Rule> rules;
    std::mutex mutex;
    std::vector<std::pair<std::string, long>> reached;  // hits so far, per step
};

// Drops a malformed item silently and goes on with the next. "rename@2+:fail" gives the step
// "rename" and the count "2+", so hit is 2 with and_later set, and kill is false.
std::vector<Rule> parse_rules(std::string_view text) {
    std::vector<Rule> rules;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        size_t at = item.find('@');
        // Searched from the "@" on, so a colon inside the step name is not taken for the
        // separator.
        size_t colon = item.find(':', at == std::string_view::npos ? 0 : at);
        if (at == std::string_view::npos || colon == std::string_view::npos) continue;
        std::string count(item.substr(at + 1, colon - at - 1));
        bool and_later = !count.empty() && count.back() == '+';
        if (and_later) count.pop_back();
        char* end = nullptr;
        long hit = std::strtol(count.c_str(), &end, 10);
        std::string_view action = item.substr(colon + 1);
        // Refuses an empty count, trailing characters such as in "2x", and zero.
        if (end == count.c_str() || *end != '\0' || hit < 1 || (action != "kill" && action != "fail"))
            continue;
        rules.push_back({std::string(item.substr(0, at)), hit, and_later, action == "kill"});
    }
    return rules;
}

std::atomic<Armed*>& armed_state() {
    static std::atomic<Armed*> state = []() -> Armed* {
        const char* text = std::getenv("TARKU_FAULT_AT");
        if (text == nullptr || *text == '\0') return nullptr;
        auto* made = new Armed;  // lives as long as the process
        made->rules = parse_rules(text);
        return made;
    }();
    return state;
}

Armed* armed() {
    return armed_state().load();
}

}  // namespace

void FaultPoint::arm(std::string_view rules) {
    Armed* state = armed();
    if (state == nullptr) {
        state = new Armed;  // lives as long as the process
        armed_state().store(state);
    }
    std::lock_guard lock(state->mutex);
    state->rules = parse_rules(rules);
    // Without this, the n of a new rule would include hits from before.
    state->reached.clear();
}

int FaultPoint::reach(std::string_view step) {
    Armed* state = armed();
    if (state == nullptr) return 0;
    std::lock_guard lock(state->mutex);
    long hits = 0;
    for (auto& [name, count] : state->reached) {
        if (name == step) hits = ++count;
    }
    if (hits == 0) {
        state->reached.emplace_back(std::string(step), 1);
        hits = 1;
    }
    for (const Rule& rule : state->rules) {
        // With hit 2, the third time no longer matches a plain rule but does match an "@2+" one.
        // The first matching rule decides.
        if (rule.step != step || (rule.and_later ? hits < rule.hit : hits != rule.hit)) continue;
        if (rule.kill) ::kill(::getpid(), SIGKILL);
        return EIO;
    }
    return 0;
}

}  // namespace engine
