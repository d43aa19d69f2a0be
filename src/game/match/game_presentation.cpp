// The match controller's per-frame presentation: what it pushes every frame
// and on every event to the HUD, the camera, the guides, the venue show, the
// particles and the sounds, and the offline hit stop and slow motion. None of
// it changes the match; it runs the same on the host, the clients and offline.
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>

#include <glm/geometric.hpp>

#include "engine/core/math_util.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/chase_camera.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/game/presentation/intro.hpp"
#include "src/game/presentation/particles.hpp"
#include "src/game/presentation/play_guides.hpp"
#include "src/game/sound/sfx.hpp"
#include "src/game/venue/arena_fx.hpp"
#include "src/game/venue/scoreboard.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/ui/pause_menu.hpp"

namespace tarku {

namespace {

constexpr float READY_RANGE = 2.5f;
constexpr float HINT_AIR_RANGE = 3.0f;
constexpr float HINT_CHASE_RANGE = 2.0f;
constexpr float AIM_RAY_DOWN = -0.01f;
constexpr float AIM_MARGIN = 3.0f;
constexpr float SPIKE_QUALITY_RANGE = 1.2f;
constexpr double PING_EVERY = 1.0;
constexpr float INTRO_CHEER_DB = 3.0f;

// Ignores height, so a ball straight above a player is at distance zero.
float flat_distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Compares by value, since _burst receives a preset by reference and has no name or id to tell
// which one it is.
bool same_preset(const Feel::FxPreset& a, const Feel::FxPreset& b) {
    return a.count == b.count && a.color == b.color && a.speed == b.speed && a.up == b.up;
}

std::array<std::string, 2> team_names() {
    return {std::string(Game::TEAM_NAMES[0]), std::string(Game::TEAM_NAMES[1])};
}

}  // namespace

// --- frame step ---------------------------------------------------------------------------

void Game::_frame_step(double delta) {
    // The frame's delta already carries the tree's time scale. The timers of the effects count
    // real time, so the scale is read here, before _update_time_scale sets a new one.
    const double scale = tree() ? tree()->time_scale() : 1.0;
    _update_time_scale(Feel::raw_delta(float(delta), scale));

    if (_guides && ball) _guides->fire = ball->fire / Feel::FIRE_TIME;

    _update_aim_point();
    // Only a local human aims with the cursor; a local player driven by the CPU keeps the target
    // he has.
    if (local_player && !local_player->cpu) local_player->aim_target = _aim_point;

    if (ball) {
        const bool flying = ball->is_flying() && ball->trajectory();
        const glm::vec3 ball_pos = ball->position();
        // In flight the hint is where the ball will come down; otherwise it is where the ball is
        // now.
        const glm::vec3 hint = flying ? ball->trajectory()->landing_point() : ball_pos;
        for (Player* p : players) {
            if (!p->cpu && !p->remote) p->dive_hint = hint;
            p->look_target = ball_pos;
            // The server does not follow the ball with his eyes before the toss; everyone else
            // does from the moment the match leaves WAITING.
            p->look_ball = phase != WAITING && !(phase == SERVING && p == _server);
        }
    }

    // Nobody sees the guides without a display: a room host skips their per-frame work.
    if (_guides && _display) _guides->update(delta);
    _update_clock();
    if (king) {
        _update_chips();
        _update_highlights();
        _update_net_bands();
    }

    if (_arena_fx && ball) {
        _arena_fx->ball_pos = ball->position();
        _arena_fx->rally = phase == RALLY || phase == TOSS;
        _arena_fx->spot_on = (phase == SERVING || phase == TOSS) && _server != nullptr;
        // spot_on already includes the check that _server is not null, so the position can be read
        // here.
        if (_arena_fx->spot_on) _arena_fx->spot_pos = _server->position();
    }

    if (hud) hud->set_hint(_command_hint());

    if (online && !authority) {
        _ping_left -= delta;
        if (_ping_left <= 0.0) {
            _ping_left = PING_EVERY;
            // The ping is appended to extra_info, so _set_difficulty has to rebuild the info line
            // first. Without that, another ping would be added to the text each second.
            _set_difficulty(difficulty);
            const Net* net = Net::of(this);
            if (hud && net) {
                char line[48];
                std::snprintf(line, sizeof line, "   ·   ping %d ms", net->ping_ms());
                hud->extra_info += line;
            }
            _update_score();
        }
    }
}

// --- time effects -----------------------------------------------------------------------------

bool Game::_time_effects() const { return !online && _display && !force_headless; }

void Game::_update_time_scale(double real_delta) {
    double scale = 1.0;
    if (_hit_stop > 0.0) {
        _hit_stop -= real_delta;
        scale = Feel::HIT_STOP_SCALE;
    } else if (_slow_t > 0.0) {
        _slow_t -= real_delta;
        scale = Feel::SLOW_SCALE;
    }
    // The timers run out either way, so a pause does not save them for later.
    if (!_time_effects() || (_pause_menu && _pause_menu->is_open())) scale = 1.0;
    // Written on every call, also when nothing is active, which is what returns the tree to normal
    // speed once the timers run out.
    if (tree()) tree()->set_time_scale(scale);
}

// --- HUD, score and clock ---------------------------------------------------------------------

void Game::_update_hud() {
    _update_score();
    // The deciding machine also sends the full state here, so a change of score or phase reaches
    // the peers through the same call that redraws its own HUD.
    if (sync && authority) _send_event("state", Json::array({_state()}));
}

void Game::_update_score() {
    if (hud) {
        hud->team_colors = {TEAM_COLORS[0], TEAM_COLORS[1]};
        hud->period_text = king ? king->period_text() : std::string();
        // The border marks the golden minute alone: it goes out once the golden point or the
        // shoot-out begins, or the match is over.
        hud->set_gold_border(king && king->golden_minute && !king->golden_point && !king->shootout &&
                             !rules.match_over);
        hud->update_score(team_names(), rules.score, rules.sets, rules.touching_team, rules.touches,
                          rules.serving_team);
    }
    for (Scoreboard* board : _scoreboards) {
        if (board) board->show_score(TEAM_NAMES, rules.score, rules.sets, rules.serving_team);
    }
    // Forgetting the shown text forces _update_clock to write again. Otherwise a change of period
    // with the same clock text would not reach the scoreboards.
    _shown_clock.clear();
    _update_clock();
    _update_chips();
    _update_highlights();
}

// Runs every frame, but touches the HUD and the boards only when the text differs from the last
// one shown.
void Game::_update_clock() {
    if (!king) return;
    const std::string text = king->clock_text();
    if (text == _shown_clock) return;
    _shown_clock = text;
    if (hud) hud->set_clock(text);
    const std::string period = king->period_text();
    for (Scoreboard* board : _scoreboards) {
        if (board) board->show_clock(period, text);
    }
}

// --- poses ----------------------------------------------------------------------------------

void Game::_update_ready_poses() {
    // The zero fallbacks for the two positions are not used for a pose, because a ready pose needs
    // flying to be true.
    const bool flying = ball && ball->is_flying() && ball->trajectory();
    const glm::vec3 ball_pos = ball ? ball->position() : glm::vec3(0.0f);
    const glm::vec3 landing = flying ? ball->trajectory()->landing_point() : glm::vec3(0.0f);
    for (Player* p : players) {
        if (off_court(p)) continue;
        const glm::vec3 feet = p->position();
        Player::Anim ready = Player::Anim::NONE;
        if (phase == RALLY && flying) {
            // The other team's touches do not count against this one: with the opponents on their
            // last touch, this team may still play the ball.
            const bool may_touch = rules.touching_team != p->team || rules.touches < Rules::MAX_TOUCHES;
            // The side sign makes a team's own half positive, so one test serves both teams. A
            // landing exactly on x = 0 belongs to neither.
            const bool lands_here = landing.x * Court::side_sign(p->team) > 0.0f;
            // The range is measured to the ball itself, not to its landing point, so the arms come
            // up only when the ball is close. Its height above the feet then picks between set and
            // bump.
            if (may_touch && lands_here && flat_distance(ball_pos, feet) < READY_RANGE)
                ready = ball_pos.y - feet.y >= HIGH_BALL ? Player::Anim::SET : Player::Anim::BUMP;
        }
        // Assigned even when it is NONE, which lowers the arms again after the ball has gone.
        // _command_hint_template reads this pose and block_pose to choose its text.
        p->ready_pose = ready;
        // A block needs the other team to have touched the ball last. A negative touching_team
        // means nobody has, and a serve in flight cannot be blocked.
        p->block_pose = phase == RALLY && !_serve_in_flight && std::abs(feet.x) <= BLOCK_ZONE &&
                        rules.touching_team >= 0 && rules.touching_team != p->team;
    }
}

// --- shakes, bursts, impacts ---------------------------------------------------------------------

void Game::_shake(const Player* p, float amount) {
    if (!chase_view || !_chase_cam) return;
    // Full strength only for the local player's own action: an amount of 0.4 becomes 0.2 for
    // anybody else, and also when no player is given.
    _chase_cam->shake(p != nullptr && p == local_player ? amount : amount * 0.5f);
}

void Game::_shake_camera(float amount) {
    if (!chase_view || !_chase_cam) return;
    _chase_cam->shake(amount);
}

void Game::_burst(const glm::vec3& at, const Feel::FxPreset& fx) {
    if (!_particles) return;
    engine::Color color = fx.color;
    // Landing and step dust have the colour of sand in their presets, so every arena except the
    // beach swaps in the gym colour. Other bursts keep their own.
    const bool dust = same_preset(fx, Feel::FX_LAND) || same_preset(fx, Feel::FX_STEP);
    if (dust && arena != Court::BEACH) color = Feel::GYM_DUST;
    _particles->burst(at, fx.count, color, fx.speed, fx.up);
}

void Game::_on_ball_impact(const glm::vec3& pos) {
    if (_sfx) _sfx->play("floor", pos);
    // The burst starts just above the floor whatever the height of the ball's centre at impact.
    _burst(glm::vec3(pos.x, 0.05f, pos.z), Feel::FX_LAND);
    _shake_camera(Feel::SHAKE_LAND);
}

// --- aim point and attack preview -------------------------------------------------------------

void Game::_update_aim_point() {
    // Each early return leaves _aim_point as it was, so the aim holds its last spot when the
    // cursor gives no usable point.
    if (!_display || force_headless || !tree()) return;
    const engine::Camera3D* camera = engine::Camera3D::current_of_world(this);
    if (!camera) return;
    const glm::vec2 screen = engine::UiRoot::of(*tree()).viewport_size();
    if (screen.x <= 0.0f || screen.y <= 0.0f) return;
    const glm::vec3 origin = camera->project_ray_origin(_cursor, screen);
    const glm::vec3 dir = camera->project_ray_normal(_cursor, screen);
    // A level or rising ray meets the floor very far away or behind the camera. Requiring a clear
    // downward slope also keeps the division below away from zero.
    if (!(dir.y < AIM_RAY_DOWN)) return;
    // Follows the ray down to y = 0: from a height of 10 with dir.y at -0.5, the factor is 20.
    const glm::vec3 hit = origin + dir * (-origin.y / dir.y);
    const float max_x = Court::half_length() + AIM_MARGIN;
    const float max_z = Court::half_width() + AIM_MARGIN;
    // The margin lets a player aim up to 3 units past the lines, so a shot can still be aimed out.
    _aim_point = glm::vec3(std::clamp(hit.x, -max_x, max_x), 0.0f, std::clamp(hit.z, -max_z, max_z));
}

// Gives the ball's position and the result of the same kind of shot the player could make now, or
// an empty list when he may not or cannot reach it. It reads state and launches nothing.
std::vector<glm::vec3> Game::attack_preview() {
    Player* p = local_player;
    if (!p || phase != RALLY || !ball || !ball->is_flying() || !p->on_own_side() || p->diving) return {};
    const glm::vec3 from = ball->position();
    const float side = Court::side_sign(p->team);
    const bool own_possession = rules.touching_team == p->team;
    // The ball has to be over his own half, and a serve still in flight gets no preview.
    if (from.x * side <= 0.0f || _serve_in_flight) return {};
    if (own_possession && rules.touches >= Rules::MAX_TOUCHES) return {};
    // The player who touched last may not touch again, unless the rules allow a double touch.
    if (rules.last_toucher_id == p->player_id && !rules.allow_double_touch) return {};
    const glm::vec3 feet = p->position();
    const float horizontal = flat_distance(from, feet);
    if (horizontal > Feel::PREVIEW_RANGE * Feel::k()) return {};
    if (!p->grounded() && from.y - feet.y >= HIGH_BALL) {
        if (p->tip_armed) return {from, _arc_over_net(from, _tip_target(p, 0.0f), from.y + TIP_LIFT)};
        // Quality falls in a straight line with the distance from the ball: at 0.3 it is 1 - 0.3 /
        // 1.2 = 0.75, and from 1.2 outwards it is 0.
        const float quality = 1.0f - std::clamp(horizontal / SPIKE_QUALITY_RANGE, 0.0f, 1.0f);
        return {from, _spike(from, _aimed_target(p, true), _spike_speed(quality))};
    }
    // After two touches of his own team, a player who is not attacking in the air sends the ball
    // over. The charge moves the apex from OVER_APEX_LOW at 0 to OVER_APEX_HIGH at 1.
    if (own_possession && rules.touches == 2) {
        const float apex = OVER_APEX_LOW + (OVER_APEX_HIGH - OVER_APEX_LOW) * p->action_charge;
        return {from, _arc_over_net(from, _aimed_target(p, true), apex)};
    }
    return {};
}

// --- command hint -------------------------------------------------------------------------------

std::string Game::_command_hint() const {
    // The template holds action names in braces, and the settings turn them into the keys the
    // player has bound. Without settings the raw template is returned.
    const std::string hint = _command_hint_template();
    if (hint.empty()) return hint;
    const Settings* settings = Settings::of(this);
    return settings ? settings->with_keys(hint) : hint;
}

// The first case that fits wins, so the order matters: menus and the bench come first, then the
// serve, then the rally. An empty string means there is nothing to suggest.
std::string Game::_command_hint_template() const {
    const Player* p = local_player;
    const Settings* settings = Settings::of(this);
    if (!p || (settings && !settings->show_hints) || (_pause_menu && _pause_menu->is_open())) return "";
    if (p->benched()) return "Você está no banco: entra quando chegar a sua vez";
    const bool serving_him = _server == p;
    if (phase == SERVING) {
        if (!serving_him) return "";
        if (p->jump_serve)
            return "Saque viagem: {Segure}: altura da bola, solte para jogar  ·  {<serve_type>}: saque normal";
        return "{<p1_action>}: sacar  ·  {Segure}: saque mais forte  ·  {<serve_type>}: saque viagem";
    }
    if (phase == TOSS) {
        if (!serving_him || _swing_tick == -2) return "";
        if (p->grounded()) return "{Segure <p1_jump>}: pular  ·  depois {segure <p1_action>} e solte na bola";
        return "{Segure <p1_action>}: força  ·  solte quando a bola chegar na mão (timed: no tempo certo sai "
               "cravado)";
    }
    if (phase != RALLY || !ball || !ball->is_flying() || !ball->trajectory()) return "";
    // While his own team's serve is on its way over there is nothing for him to play.
    if (_serve_in_flight && rules.serving_team == p->team) return "";
    if (!p->on_own_side()) return "Do lado de lá você não toca na bola";
    const bool on_floor = p->grounded();
    // Has to come before the landing test: the ball is still the opponents' and may come down on
    // their half, which would end the search without a block hint.
    if (p->block_pose) return on_floor ? "{<p1_jump>}: pular para bloquear" : "";
    const glm::vec3 landing = ball->trajectory()->landing_point();
    const bool team_touches_2 = rules.touching_team == p->team && rules.touches == 2;
    if (landing.x * Court::side_sign(p->team) <= 0.0f ||
        (rules.touching_team == p->team && rules.touches >= Rules::MAX_TOUCHES))
        return "";
    if (!on_floor) {
        // In the air he cannot run to the ball, so a distant one gets no suggestion.
        if (flat_distance(ball->position(), p->position()) > HINT_AIR_RANGE) return "";
        if (p->tip_armed) return "Deixadinha armada: {<p1_action>} na bola";
        if (p->has_buffered_action()) return "Timed: {<p1_action>} de novo na hora do contato  ·  {<p1_dive>}: deixadinha";
        return "{<p1_action>}: cortada  ·  {<p1_dive>}: deixadinha";
    }
    // The pose already says that the ball is close, playable and coming down on this half, so the
    // hint agrees with the arms on screen.
    if (p->ready_pose == Player::Anim::SET) {
        if (team_touches_2) return "{<p1_action>}: passar a bola  ·  {<p1_jump>}: pular e cortar";
        return "{<p1_action>}: levantamento ({segure}: mais alto)  ·  {<p1_jump>}: pular para cortar";
    }
    if (p->ready_pose == Player::Anim::BUMP) {
        if (team_touches_2) return "{<p1_action>}: passar a bola";
        return "{<p1_action>}: manchete ({segure}: mais alta)";
    }
    if (flat_distance(landing, p->position()) > HINT_CHASE_RANGE) {
        // The chaser query caches its plan per tick; it changes nothing the match reads.
        const bool alone = team_players(p->team).size() == 1;
        // A lone player must chase every ball himself, so the chaser query is skipped for him.
        // With team-mates, only the chosen chaser is told to run.
        if (alone || const_cast<Game*>(this)->chaser_of(p->team) == p) return "{<p1_sprint>}: correr  ·  {<p1_dive>}: peixinho";
    }
    return "";
}

// --- match intro ----------------------------------------------------------------------------------

std::string Game::_intro_title() const {
    // Drops the leading # of the hex text, because the colour tag below writes its own.
    auto hex = [](const engine::Color& c) { return c.to_hex().substr(1); };
    auto upper_name = [](std::string_view name) {
        std::string out(name);
        // toupper is undefined for negative values, which a plain char can hold, hence the cast to
        // unsigned char.
        for (char& ch : out) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return out;
    };
    return "[color=#" + hex(TEAM_COLORS[0]) + "]" + upper_name(TEAM_NAMES[0]) + "[/color]  x  [color=#" +
           hex(TEAM_COLORS[1]) + "]" + upper_name(TEAM_NAMES[1]) + "[/color]";
}

std::string Game::_intro_subtitle() const {
    char text[160];
    if (king) {
        std::snprintf(text, sizeof text, "Rei da Quadra  ·  2 tempos de %d min", king->half_minutes);
    } else {
        const std::string_view venue = Court::ARENA_NAMES[size_t(arena == Court::BEACH ? 1 : 0)];
        // A string_view need not end in a null character, so the length is passed along with the
        // data.
        std::snprintf(text, sizeof text, "%dx%d  ·  %.*s  ·  Melhor de 3", team_size, team_size, int(venue.size()),
                      venue.data());
    }
    std::string subtitle = text;
    if (game_mode == CHAOS) subtitle += "  ·  CONFUSÃO";
    return subtitle;
}

void Game::_open_intro() {
    _intro = make_child<Intro>();
    // Connected before start, so the end of the intro cannot be missed.
    _intro->finished.connect(this, [this] { _on_intro_finished(); });
    if (hud) hud->hide();
    if (local_player) local_player->frozen = true;
    _serve_ready_at = INTRO_HOLD_TICK;
    // The intro hands over to the camera the match will be seen through: the chase camera if that
    // view is on and exists, otherwise the TV camera.
    engine::Camera3D* target = chase_view && _chase_cam ? static_cast<engine::Camera3D*>(_chase_cam) : _tv_cam;
    const std::vector<IntroShot> shots = _arena_fx ? _arena_fx->intro_shots() : std::vector<IntroShot>();
    _intro->start(target, shots, _intro_title(), _intro_subtitle());
    if (_sfx) _sfx->play("cheer", glm::vec3(0.0f), INTRO_CHEER_DB);
    // The duration is asked for only after start has been given the shots.
    if (_arena_fx) _arena_fx->intro(float(_intro->duration()));
}

void Game::_on_intro_finished() {
    if (hud) {
        hud->show();
        hud->popup("Valendo!");
    }
    if (_sfx) _sfx->play("whistle");
    const bool paused_open = _pause_menu && _pause_menu->is_open();
    // Read before _end_intro, which may release the player; the old value is put back below if the
    // pause menu is open.
    const bool was_frozen = local_player && local_player->frozen;
    _end_intro();
    // The pause overlay keeps the local player still until it closes.
    if (paused_open && local_player) local_player->frozen = was_frozen;
}

}  // namespace tarku
