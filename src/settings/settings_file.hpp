#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/io/config_file.hpp"

namespace tarku {

// The one way to write "settings.cfg", which three services share (the
// settings, the session and the shop): read the whole file as it stands, let
// the writer set only its own keys, write everything back atomically. So no
// writer ever drops another's keys, and a crash or a full disk never leaves
// the file truncated.
//
// A line that does not read (a hand edit, a stray byte) is skipped with a
// warning naming its line number; every other key is kept. Before the first
// write drops such a line for good, the file as it was is copied to
// "<path>.bad" (replacing an older copy). A file that cannot be read at all
// (an I/O error, far too large) is moved there instead, so the player's
// account can still be recovered by hand.
class SettingsFile {
public:
    static constexpr std::string_view BAD_SUFFIX = ".bad";

    // Sets the writer's keys; returns an empty string, or why a key was refused.
    using SetKeys = std::function<std::string(engine::ConfigFile&)>;

    // What a service reads at start: every line that reads, into `out`
    // (cleared first). A missing or unreadable file reads as empty.
    static void read(const std::string& path, engine::ConfigFile& out);

    // Reads `path` into `out` (cleared first) for a write. A missing file
    // reads as empty. Returns an empty string, or why the file could neither
    // be read nor kept aside (nothing may be written over it then).
    static std::string read_for_update(const std::string& path, engine::ConfigFile& out);

    // The write rule. Every failure is logged on stderr and comes back as a
    // ready-to-show message; the old file then stays exactly as it was.
    static std::string update(const std::string& path, const SetKeys& set_keys);
};

}  // namespace tarku
