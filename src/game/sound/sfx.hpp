#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/node.hpp"
#include "engine/core/rng.hpp"

namespace tarku {

// The match's sound node. The game ships no sound files: every sound is
// synthesized here on first use and cached for the process. The node plays
// them by name through fixed pools (the newest sound cuts off the oldest)
// and loops the crowd for as long as it lives. Without an audio output (no
// display) the node does nothing; stream() works regardless.
class Sfx : public engine::Node {
public:
    static constexpr int RATE = 22050;
    static constexpr int CROWD_RATE = 16000;
    static constexpr int POOL_3D = 8;
    static constexpr int POOL_2D = 3;
    static constexpr float UNIT_SIZE = 10.0f;
    static constexpr float PITCH_MIN = 0.94f;
    static constexpr float PITCH_MAX = 1.06f;

    struct Sound {
        std::string_view name;
        float volume_db;
        bool at_ball;  // placed in the world, with a random pitch
    };

    // Also the order in which the node builds them.
    static constexpr std::array<Sound, 16> SOUNDS{{
        {"bump", -3.0f, true},
        {"set", -6.0f, true},
        {"spike", 1.0f, true},
        {"serve", -2.0f, true},
        {"block", 0.0f, true},
        {"floor", -4.0f, true},
        {"net", -6.0f, true},
        {"jump", -14.0f, true},
        {"whistle", -9.0f, false},
        {"whistle_long", -8.0f, false},
        {"cheer", -7.0f, false},
        {"crowd", -17.0f, false},
        {"power", -5.0f, false},
        {"boing", -3.0f, true},
        {"quake", -2.0f, false},
        {"poof", -8.0f, true},
    }};

    Sfx();
    ~Sfx() override;

    void ready() override;

    // A named sound; `pos` is used by placed sounds only; `gain_db` adds to
    // the table's volume. Unknown names play nothing.
    void play(std::string_view sound, glm::vec3 pos = glm::vec3(0.0f), float gain_db = 0.0f);
    // The whistle for a point, then the crowd's cheer (both louder on a big point).
    void point(bool big);

    // The cached stream of a sound, synthesized on first use; empty (and a
    // logged line) for a name outside the table.
    static std::shared_ptr<const engine::AudioStream> stream(std::string_view sound);
    // A fresh synthesis that bypasses the cache; empty for an unknown name.
    static std::shared_ptr<const engine::AudioStream> synthesize(std::string_view sound);
    static const Sound* find_sound(std::string_view sound);

    bool enabled() const { return _enabled; }
    const engine::AudioPlayer* positional_player(int index) const;
    const engine::AudioPlayer* flat_player(int index) const;
    const engine::AudioPlayer* crowd_player() const { return _crowd.get(); }

private:
    bool _enabled = false;
    bool _built = false;
    std::vector<std::unique_ptr<engine::AudioPlayer>> _pool_3d;
    std::vector<std::unique_ptr<engine::AudioPlayer>> _pool_2d;
    std::unique_ptr<engine::AudioPlayer> _crowd;
    int _cursor_3d = 0;
    int _cursor_2d = 0;
    engine::Rng _pitch_rng;
};

}  // namespace tarku
