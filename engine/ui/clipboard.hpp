#pragma once

#include <string>
#include <string_view>

namespace engine {

// The system clipboard when a display is up; without one (tests, the room
// host) a clipboard inside the process, so copy and paste still pair up.
class Clipboard {
public:
    static void set(std::string_view text);
    static std::string get();
};

}  // namespace engine
