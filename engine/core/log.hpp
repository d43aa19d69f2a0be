#pragma once

#include <string_view>

namespace engine {

// One small logger on stderr. Lines that a tool or operator reads verbatim
// (the room host's lines, the shop's "Loja" lines) use print_line/print_error.
enum class LogLevel { DEBUG, INFO, WARN, ERROR };

void log_set_level(LogLevel level);
void log(LogLevel level, std::string_view message);
inline void log_debug(std::string_view m) { log(LogLevel::DEBUG, m); }
inline void log_info(std::string_view m) { log(LogLevel::INFO, m); }
inline void log_warn(std::string_view m) { log(LogLevel::WARN, m); }
inline void log_error(std::string_view m) { log(LogLevel::ERROR, m); }

// Exactly the given text and a newline, flushed: standard output / standard error.
void print_line(std::string_view line);
void print_error(std::string_view line);

}  // namespace engine
