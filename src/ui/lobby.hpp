#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.hpp"

namespace engine {
class BoxContainer;
class Button;
class Control;
class Label;
class LineEdit;
class VBoxContainer;
}  // namespace engine

namespace tarku {

class Net;

// The room between matches: the two teams and the bench, the match settings,
// the lock and the leader's buttons. It decides nothing: every control sends
// a request to the room host, and the screen redraws from each lobby record
// that comes back. Offline and on a dedicated host it builds nothing.
class Lobby : public engine::Node {
public:
    static constexpr std::array<std::string_view, 5> MODES{"2 x 2", "3 x 3", "4 x 4", "5 x 5", "6 x 6"};
    static constexpr std::array<std::string_view, 3> LEVELS{"Fácil", "Médio", "Difícil"};
    static constexpr std::array<int, 3> KING_MINUTES{3, 5, 8};
    static constexpr std::array<std::string_view, 2> TEAM_NAMES{"Azul", "Vermelho"};
    static constexpr double DEMO_ORBIT_START = 2.4;
    static constexpr int COMPACT_FROM = 4;
    static constexpr int PASSWORD_MAX = 16;

    Lobby();
    ~Lobby() override;

    void ready() override;
    void process(double delta) override;

    // Redraws everything from the session's lobby copy.
    void refresh();
    // The lock button, or Enter in the password field.
    void lock_action();
    void show_chaos_rules(bool on);

    bool built() const { return _ui != nullptr; }
    engine::Control* ui() const { return _ui; }

private:
    struct TeamCard {
        engine::Label* count = nullptr;
        engine::VBoxContainer* rows = nullptr;
        engine::Button* join = nullptr;
    };

    Net* _net() const;
    void _build();
    void _build_top(engine::Control* column);
    void _build_teams(engine::Control* column);
    TeamCard _build_team_card(engine::Control* row, int team);
    void _build_bench_card(engine::Control* row);
    void _build_settings(engine::Control* column);
    engine::Control* _setting_block(engine::Control* row, const std::string& name, const std::string& title,
                                    const std::vector<std::string>& options, void (Lobby::*pick)(int));
    void _build_actions(engine::Control* column);
    void _build_chaos_overlay();

    void _pick_mode(int index);
    void _pick_arena(int index);
    void _pick_length(int index);
    void _pick_king(int index);
    void _pick_level(int index);
    void _pick_game(int index);

    int _lobby_int(std::string_view key, int fallback) const;
    int _own_team() const;
    static std::string _title_text(const Net& net);
    std::string _subtitle() const;
    void _refresh_team(int team, int size, bool compact);
    void _refresh_bench(bool compact);
    void _add_member_row(engine::VBoxContainer* rows, int id, int card_team, bool compact);
    void _add_free_row(engine::VBoxContainer* rows, bool compact);
    void _refresh_settings(bool leading, bool king, int size);
    void _refresh_lock(bool leading);
    void _refresh_actions(bool leading);

    engine::Control* _ui = nullptr;
    engine::Label* _title = nullptr;
    engine::Label* _subtitle_label = nullptr;
    engine::Label* _lock_label = nullptr;
    engine::LineEdit* _password = nullptr;
    engine::Button* _lock_button = nullptr;
    engine::Label* _ping = nullptr;
    std::array<TeamCard, 2> _teams{};
    engine::VBoxContainer* _bench_rows = nullptr;
    engine::Button* _bench_button = nullptr;
    std::vector<engine::BoxContainer*> _lists;
    engine::Control* _mode_block = nullptr;
    engine::Control* _arena_block = nullptr;
    engine::Control* _length_block = nullptr;
    engine::Control* _king_block = nullptr;
    engine::Control* _level_block = nullptr;
    engine::Control* _game_block = nullptr;
    engine::Label* _king_title = nullptr;
    engine::Label* _status = nullptr;
    engine::Button* _shuffle = nullptr;
    engine::Button* _start = nullptr;
    engine::Control* _chaos_overlay = nullptr;
};

}  // namespace tarku
