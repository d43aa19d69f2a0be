// A settings file may be hand-edited or damaged. Whatever reads must load
// into values inside their ranges, write back through the same keys, and
// load again to the very same values; help texts with any bytes in them must
// come back without a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/io/config_file.hpp"
#include "src/settings/settings.hpp"

namespace {

// Built once, in a folder of its own, so the fuzzer never reads or writes the real settings.
const std::filesystem::path& home() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tarku_settings_fuzz_" + std::to_string(::getpid()));
    return path;
}

void remove_home() {
    std::error_code ignored;
    std::filesystem::remove_all(home(), ignored);
}

tarku::Settings& settings() {
    static std::unique_ptr<tarku::Settings> instance = [] {
        std::filesystem::create_directories(home());
        ::setenv("XDG_DATA_HOME", home().c_str(), 1);
        std::atexit(remove_home);
        return std::make_unique<tarku::Settings>();
    }();
    return *instance;
}

bool same_values(const tarku::Settings& a, const tarku::Settings& b) {
    return a.volume == b.volume && a.mouse_sensitivity == b.mouse_sensitivity &&
           a.show_hints == b.show_hints && a.show_intro == b.show_intro && a.show_fps == b.show_fps &&
           a.touch_controls == b.touch_controls && a.controls == b.controls && a.look == b.look;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tarku::Settings& s = settings();
    (void)s.with_keys(text);

    engine::ConfigFile file;
    file.parse_readable(text);  // as the game reads it: the lines that do not read are skipped
    s.read_from(file);
    if (!(s.volume >= 0.0 && s.volume <= 1.0)) std::abort();
    if (!(s.mouse_sensitivity >= tarku::Settings::SENSITIVITY_MIN &&
          s.mouse_sensitivity <= tarku::Settings::SENSITIVITY_MAX))
        std::abort();
    if (s.touch_controls && !s.mobile()) std::abort();
    if (s.controls.size() != tarku::InputSetup::DEFAULT_BINDS.size()) std::abort();

    // Written over the parsed file, as a save does: other keys stay beside ours.
    if (!s.write_to(file).empty()) std::abort();
    engine::ConfigFile reread;
    if (!reread.parse(file.to_text()).empty()) std::abort();
    static tarku::Settings copy;
    copy.read_from(reread);
    if (!same_values(s, copy)) std::abort();
    return 0;
}
