#pragma once

#include <functional>
#include <string>

#include "engine/io/config_file.hpp"

namespace tarku {

// The one way to write "settings.cfg", which three services share (the
// settings, the session and the shop): read the whole file as it stands, let
// the writer set only its own keys, write everything back atomically. So no
// writer ever drops another's keys, and a crash or a full disk never leaves
// the file truncated.
//
// A file that exists but cannot be read or parsed (an I/O error, invalid
// UTF-8, a hand edit the parser rejects) would otherwise be replaced by one
// writer's keys alone; it is first moved aside to "<path>.bad" (replacing an
// older one) and logged, so the player's account can still be recovered.
class SettingsFile {
public:
    static constexpr std::string_view BAD_SUFFIX = ".bad";

    // Sets the writer's keys; returns an empty string, or why a key was refused.
    using SetKeys = std::function<std::string(engine::ConfigFile&)>;

    // Reads `path` into `out` (cleared first). A missing file reads as empty.
    // A file that cannot be read is moved aside; `out` is then empty too.
    // Returns an empty string, or why the file could neither be read nor
    // moved aside (nothing may be written over it then).
    static std::string read_for_update(const std::string& path, engine::ConfigFile& out);

    // The write rule. Every failure is logged on stderr and comes back as a
    // ready-to-show message; the old file then stays exactly as it was.
    static std::string update(const std::string& path, const SetKeys& set_keys);
};

}  // namespace tarku
