/*
 * Writes log lines at or above a process-wide level to stderr, and verbatim lines to either
 * standard stream. Each call flushes, so a reader on a pipe sees the line at once.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
LogLevel initial_level() {
    // Only the exact value "debug" lowers the starting level; anything else, or no variable, means
    // INFO.
    const char* env = std::getenv("TARKU_LOG");
    if (env && std::strcmp(env, "debug") == 0) return LogLevel::DEBUG;
    return LogLevel::INFO;
}
LogLevel g_level = initial_level();

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::DEBUG: return "debug";
        case LogLevel::INFO: return "info";
        case LogLevel::WARN: return "aviso";
        case LogLevel::ERROR: return "erro";
    }
    return "";
}
}  // namespace

void log_set_level(LogLevel level) { g_level = level; }

void log(LogLevel level, std::string_view message) {
    // Relies on LogLevel being declared from least to most severe.
    if (level < g_level) return;
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", prefix(level), int(message.size()), message.data());
    std::fflush(stderr);
}

void print_line(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void print_error(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace engine
