// What a Chaos match shows on every machine: the HUD's rows, the markers on
// the bodies, the floating ki texts and the props' shimmer.
#include <algorithm>
#include <cmath>

#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/chaos/chaos_float_text.hpp"
#include "src/game/chaos/chaos_markers.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/match/game.hpp"
#include "src/player/player.hpp"

namespace tarku {

namespace {

// Name tag height for a body of size 1 with a normal head. HEAD_LIFT is added per unit of extra
// head scale, and FAST is the ground speed above which a body leaves a trail.
constexpr float TOP_BASE = 2.05f;
constexpr float HEAD_LIFT = 0.55f;
constexpr float BAR_ABOVE_TAG = 0.28f;
constexpr float FAST = 1.5f;

// Linear mix, a at k = 0 and b at k = 1; alpha is set to 1 whatever the inputs have.
engine::Color blend(const engine::Color& a, const engine::Color& b, float k) {
    return engine::Color(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1.0f);
}

}  // namespace

void ChaosPlay::process(double delta) {
    // The clock runs even without a game; the pulses, spins and shimmer here are functions of it.
    _time += delta;
    if (!game) return;
    _update_ball_looks();
    _update_props();
    _update_hud();
    _update_player_fx(delta);
}

std::vector<ChaosHud::EffectLine> ChaosPlay::effect_lines() const {
    std::vector<ChaosHud::EffectLine> lines;
    for (const Chaos::Effect& e : chaos.effects) {
        if (!Chaos::valid_power(e.power)) continue;
        const Chaos::PowerInfo& info = Chaos::POWERS[size_t(e.power)];
        // The team indexes the two-entry name and colour tables, so it is clamped first.
        const int team = std::clamp(e.team, 0, 1);
        std::string target;
        // The row names who feels the power: the other team for RIVALS, the caster for SELF, the
        // caster's team otherwise. The colour at the end stays the caster's team in each case.
        if (info.who == Chaos::RIVALS) {
            target = "contra o " + std::string(Game::TEAM_NAMES[size_t(1 - team)]);
        } else if (info.who == Chaos::SELF) {
            const Player* caster = _player(e.pid);
            target = caster ? game->_player_name(caster) : "?";
        } else {
            target = "time " + std::string(Game::TEAM_NAMES[size_t(team)]);
        }
        // Rounds up, so the last tick still reads 1 and 0 appears when nothing is left.
        const int seconds = (e.left + Chaos::TICKS_PER_SECOND - 1) / Chaos::TICKS_PER_SECOND;
        lines.push_back({std::string(info.name), target, seconds, info.colour(), Game::TEAM_COLORS[size_t(team)]});
    }
    return lines;
}

void ChaosPlay::_update_hud() {
    hud->set_effects(effect_lines());
    const Player* me = game->local_player;
    const bool listed = me && me->player_id >= 0 && size_t(me->player_id) < chaos.ki.size();
    // -1 stands for a machine whose local player has no bar in the list, or that has no local
    // player.
    hud->set_ki(listed ? chaos.ki[size_t(me->player_id)] : -1);
}

void ChaosPlay::_build_player_fx(Player* p) {
    if (!p) return;
    // The body owns the markers as its child; the map keeps a weak reference and must not free
    // them twice.
    _markers[p] = p->make_child<ChaosMarkers>();
}

ChaosMarkers* ChaosPlay::markers_of(const Player* p) const {
    const auto it = _markers.find(p);
    // Null both for a body without an entry and for markers that have died, so callers need one
    // test.
    return it == _markers.end() ? nullptr : it->second.get();
}

void ChaosPlay::_update_player_fx(double delta) {
    _puff_left -= delta;
    const bool puff = _puff_left <= 0.0;
    // One timer serves all bodies. It is set afresh rather than added to, so a slow frame of 0.1 s
    // gives one puff, not a backlog of three.
    if (puff) _puff_left = PUFF_EVERY;
    const float t = float(_time);
    for (Player* p : game->players) {
        ChaosMarkers* m = markers_of(p);
        if (!m) continue;
        // Body size scales the whole height, while a big head adds its own lift. A plain body
        // gives 2.05; size 1.45 with head 2.4 gives 2.97 + 0.77 = 3.74, so tag and bar stay above
        // the head.
        const float top = TOP_BASE * p->size_mul + (p->head_mul - 1.0f) * HEAD_LIFT;
        if (engine::Label3D* tag = p->nametag()) tag->set_position({0.0f, top, 0.0f});
        m->bar()->set_position({0.0f, top + BAR_ABOVE_TAG, 0.0f});

        // A negative id turns into a huge size_t and fails the test, which leaves the bar empty
        // instead of reading outside the list.
        const bool listed = size_t(p->player_id) < chaos.ki.size();
        const float k = listed ? float(chaos.ki[size_t(p->player_id)]) / float(Chaos::KI_MAX) : 0.0f;
        const bool full = k >= 1.0f;
        const engine::Color gold = ChaosHud::KI_COLOR;
        // The sine is moved into 0 to 1 for blend(); at 10 radians a second a full bar pulses
        // about 1.6 times a second.
        m->set_fill(k, full ? blend(gold, ChaosHud::KI_FULL_COLOR, 0.5f + 0.5f * std::sin(10.0f * t)) : gold);

        m->aura()->set_visible(full);
        if (full) {
            const float q = 1.0f + 0.15f * std::sin(7.0f * t);
            m->aura()->set_scale(glm::vec3(q, 1.0f, q) * p->size_mul);
            if (puff && _rng.randf() < 0.3)
                _burst(p->position() + glm::vec3(float(_rng.randf_range(-0.4, 0.4)), 0.2f,
                                                  float(_rng.randf_range(-0.4, 0.4))),
                       1, gold, 0.2f, 2.5f);
        }
        m->stars()->set_visible(p->invert);
        if (p->invert) {
            m->stars()->set_position({0.0f, top - 0.05f, 0.0f});
            m->stars()->set_rotation_y(5.0f * t);
        }
        const bool magnet = chaos.player_has(Chaos::MAGNET, p->player_id);
        m->magnet()->set_visible(magnet);
        if (magnet) {
            m->magnet()->set_rotation({0.4f * std::sin(3.0f * t), 2.0f * t, 0.0f});
            m->magnet()->set_scale(glm::vec3(1.0f + 0.1f * std::sin(9.0f * t)));
        }
        // What follows is the trail, so leaving the loop body early skips nothing else. Height is
        // left out of the speed: a jump on the spot leaves no trail.
        if (!puff || glm::length(glm::vec2(p->velocity.x, p->velocity.z)) <= FAST) continue;
        if (p->speed_mul > 1.0f)
            _burst(p->position() + glm::vec3(0.0f, 0.5f, 0.0f), 2, Game::TEAM_COLORS[size_t(std::clamp(p->team, 0, 1))],
                   0.3f, 0.6f);
        if (p->slip && _rng.randf() < 0.5)
            _burst(p->position() + glm::vec3(0.0f, 0.1f, 0.0f), 1, engine::Color(0.85f, 0.95f, 1.0f, 1.0f), 1.0f, 1.5f);
    }
}

void ChaosPlay::_float_text(Player* p, int amount, const std::string& label) {
    // Without a display no text node is made, so a headless host does not collect them.
    if (!p || !_display()) return;
    make_child<ChaosFloatText>(p->position() + glm::vec3(0.0f, ChaosFloatText::START_HEIGHT * p->size_mul, 0.0f),
                               amount, label);
}

}  // namespace tarku
