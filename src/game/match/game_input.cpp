// The match controller's local input glue: the handler of the input events no
// interface control used, the pause entry and the back request, the queries
// of the touch overlay, the CPU level and the info line, the serve-type
// toggle and the listeners of the coin economy's rewards.
#include <cstdio>
#include <string_view>

#include "engine/core/math_util.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/input/touch_controls.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/game/presentation/stats_panel.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "src/ui/pause_menu.hpp"

namespace tarku {

namespace {

constexpr glm::vec2 CURSOR_START{0.5f, 0.45f};  // share of the screen

// True when `event` is the press (not a repeat) that just turned `action` on.
bool presses(const engine::InputEvent& event, std::string_view action) {
    if (event.repeat) return false;
    engine::Input& input = engine::Input::get();
    const engine::InputMap::Action* a = input.input_map().action(action);
    if (!a || !input.is_action_just_pressed(action)) return false;
    for (const engine::InputBind& bind : a->binds) {
        if (bind.strength_from(event) > 0.0f) return true;
    }
    return false;
}

glm::vec2 screen_of(const engine::Node* node) {
    if (!node->tree()) return glm::vec2(1280.0f, 720.0f);
    return engine::UiRoot::of(*node->tree()).viewport_size();
}

bool touch_controls_on(const engine::Node* node) {
    const Settings* settings = Settings::of(node);
    return settings && settings->touch_controls;
}

}  // namespace

// --- queries of the overlay ---------------------------------------------------------------

void Game::touch_aim(const glm::vec2& delta) {
    const Settings* settings = Settings::of(this);
    const float sensitivity = settings ? static_cast<float>(settings->mouse_sensitivity) : 1.0f;
    const glm::vec2 screen = screen_of(this);
    _cursor += delta * sensitivity;
    _cursor = glm::vec2(engine::clampv(_cursor.x, 0.0f, screen.x), engine::clampv(_cursor.y, 0.0f, screen.y));
}

bool Game::local_serving() const {
    return local_player != nullptr && phase == SERVING && _server == local_player;
}

bool Game::touch_ui_visible() const {
    if (!local_player || !touch_controls_on(this)) return false;
    if (_intro != nullptr) return false;
    if (_pause_menu && _pause_menu->is_open()) return false;
    if (phase == MATCH_OVER || phase == HALFTIME) return false;
    return !_stats_panel_shown();
}

// --- pause ------------------------------------------------------------------------------------

void Game::open_pause() {
    if (!_pause_menu) return;
    _pause_menu->open();
    // Offline the pause stops the frame step that rewrites the hint, so it is
    // cleared here or the last one would stay under the overlay.
    if (hud) hud->set_hint(_command_hint());
    // Any hit stop or slow motion ends here, or the overlay would open slowed.
    if (tree()) tree()->set_time_scale(1.0);
    _hit_stop = 0.0;
    _slow_t = 0.0;
    if (local_player) {
        local_player->frozen = true;
        Player* frozen = local_player;
        _pause_menu->closed.connect_once(this, [this, frozen] {
            if (local_player == frozen) frozen->frozen = false;
        });
    }
}

void Game::_on_back_request() {
    if (!_pause_menu) return;
    if (_pause_menu->is_open())
        _pause_menu->close();
    else
        open_pause();
}

// --- CPU level, info line, serve type -----------------------------------------------------------

void Game::_set_difficulty(int level) {
    difficulty = engine::clampv(level, 0, 2);
    for (const auto& brain : _cpus) brain->set_level(difficulty);
    if (!hud) return;
    char text[160];
    if (king) {
        // The lineup's size, not who is on court: a player sent off leaves it as it is.
        std::snprintf(text, sizeof text, "Rei da Quadra   ·   %dx%d", king->size, king->size);
    } else {
        const std::string_view venue = Court::ARENA_NAMES[size_t(engine::clampv(arena, 0, 1))];
        std::snprintf(text, sizeof text, "%dx%d   ·   %.*s", team_size, team_size, int(venue.size()), venue.data());
    }
    std::string info = text;
    if (!_cpus.empty() || online) info += "   ·   CPU: " + std::string(CpuBrain::LEVEL_NAMES[size_t(difficulty)]);
    if (game_mode == CHAOS) info += "   ·   Confusão";
    hud->extra_info = info;
    _update_hud();
}

void Game::_toggle_serve_type(Player* p) {
    if (!p) return;
    // His jump serve is under way: its kind is already decided.
    if (p == _server && phase == TOSS) return;
    p->jump_serve = !p->jump_serve;
    if (hud) hud->flash(p->jump_serve ? "Saque viagem" : "Saque normal");
}

// --- rewards --------------------------------------------------------------------------------------

void Game::_on_coins_earned(int amount, const std::string&) {
    if (!hud) return;
    char text[64];
    std::snprintf(text, sizeof text, "+%d moedas!", amount);
    hud->flash(text);
}

// --- building ----------------------------------------------------------------------------------------

void Game::_connect_input() {
    if (!tree()) return;
    engine::UiRoot::of(*tree()).unhandled_input.connect(
        this, [this](const engine::InputEvent& event) { _on_input_event(event); });
    engine::Input::get().back_requested.connect(this, [this] { _on_back_request(); });
    _build_local_controls();
}

void Game::_build_local_controls() {
    const glm::vec2 screen = screen_of(this);
    _cursor = screen * CURSOR_START;
    if (!local_player || !_display) return;
    if (!_touch_controls) {
        auto overlay = std::make_unique<TouchControls>();
        overlay->game = this;
        _touch_controls = add_child(std::move(overlay));
    }
    if (Shop* shop = Shop::of(this)) {
        shop->earned.connect(this, [this](int64_t amount, const std::string& reason) {
            _on_coins_earned(int(amount), reason);
        });
    }
    if (Passe* passe = Passe::of(this)) passe->match_xp.connect(this, [this](const Json& report) { _on_pass_xp(report); });
    if (!touch_controls_on(this)) engine::Input::get().set_mouse_captured(true);
}

// --- the match input handler -----------------------------------------------------------------------------

void Game::_on_input_event(const engine::InputEvent& event) {
    if (presses(event, "release_mouse")) {
        // The overlay closed itself with this very press: do not open it again.
        if (!(_pause_menu && _pause_menu->pause_press_taken())) open_pause();
        return;
    }
    if (_pause_menu && _pause_menu->is_open()) return;

    engine::Input& input = engine::Input::get();
    if (event.kind == engine::InputEvent::Kind::MOUSE_MOTION && !event.from_touch) touch_aim(event.relative);
    if (event.kind == engine::InputEvent::Kind::MOUSE_BUTTON && event.pressed && !event.from_touch &&
        !touch_controls_on(this) && !input.mouse_captured() && local_player)
        input.set_mouse_captured(true);

    if (presses(event, "toggle_camera")) _cycle_camera();
    if (presses(event, "serve_type") && local_player) _toggle_serve_type(local_player);
    if (presses(event, "p1_power") && local_player && chaos) _chaos_power_request();
    if (online) return;

    for (int level = 0; level < 3; ++level) {
        if (presses(event, "difficulty_" + std::to_string(level + 1))) _set_difficulty(level);
    }
    if (presses(event, "cycle_mode") && !king) _cycle_team_size();
}

void Game::_cycle_team_size() {
    const bool grows = team_size >= Net::MIN_TEAM_SIZE && team_size < Net::MAX_TEAM_SIZE;
    team_size = grows ? team_size + 1 : Net::MIN_TEAM_SIZE;
    _build_arena();
    _setup_teams();
    _start_serve();
}

bool Game::_stats_panel_shown() const {
    return _stats_panel != nullptr && _stats_panel->visible();
}

// The power key: Chaos checks the local bar (a bar not yet full shakes the ki
// panel), then fires at once here on the authority or asks the host.
void Game::_chaos_power_request() {
    if (chaos && local_player && !_pause_open()) chaos->request_use(local_player);
}

void Game::_on_pass_xp(const Json& report) {
    if (_stats_panel) _stats_panel->show_pass(report);
}

}  // namespace tarku
