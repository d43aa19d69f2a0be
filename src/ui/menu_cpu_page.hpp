#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.hpp"
#include "src/ui/menu_page.hpp"

namespace engine {
class HBoxContainer;
class Theme;
class VBoxContainer;
}  // namespace engine

namespace tarku {

class KingMode;
class Net;

// The match against the CPU: game mode, team size, map, length, King of the
// Court half length and CPU level, each a segmented row. The page holds the
// six parameters while the menu exists; a match start stores them in the
// session service, and the next menu reads them back with `load`.
class MenuCpuPage : public MenuPage {
public:
    static constexpr std::array<std::string_view, 5> MODES{"2 x 2", "3 x 3", "4 x 4", "5 x 5", "6 x 6"};
    static constexpr std::array<std::string_view, 3> LEVELS{"Fácil", "Médio", "Difícil"};
    static constexpr std::array<int, 3> KING_MINUTES{3, 5, 8};
    static constexpr std::string_view KING_NOTE =
        "Partida por tempo, %d x %d no ginásio. Placar corrido e, se empatar, ponto de ouro.";

    // `king` is made with the remembered King minutes: its half length is the
    // page's, and its settings give the King team size of the note.
    explicit MenuCpuPage(const KingMode& king);

    // Takes the remembered parameters of the last match started here (all but
    // the King minutes, which the page took when it was built).
    void load(const Net& net);

    int team_size() const { return _team_size; }
    int difficulty() const { return _difficulty; }
    int arena() const { return _arena; }
    int match_length() const { return _match_length; }
    int game_mode() const { return _game_mode; }
    int king_minutes() const { return _king_minutes; }
    // What a start hands on: the King minutes only in King of the Court.
    int king_minutes_to_start() const;

    engine::Signal<> back;
    // "Começar!": the owner cleans the name and starts the match.
    engine::Signal<> start;
    engine::Signal<> open_chaos;

    // --- read and driven by tests -------------------------------------------------------
    engine::HBoxContainer* mode_row() const { return _mode_row; }
    engine::HBoxContainer* size_row() const { return _size_row; }
    engine::HBoxContainer* arena_row() const { return _arena_row; }
    engine::HBoxContainer* length_row() const { return _length_row; }
    engine::HBoxContainer* king_row() const { return _king_row; }
    engine::HBoxContainer* level_row() const { return _level_row; }
    engine::Control* normal_rows() const { return _normal_rows; }
    engine::Control* king_rows() const { return _king_rows; }
    engine::Label* length_text() const { return _length_text; }
    engine::Label* king_note() const { return _king_note; }
    engine::Button* start_button() const { return _start; }
    engine::Button* chaos_button() const { return _chaos; }

    // "Duração: melhor de 3 sets de ..." for `length`.
    static std::string length_line(int length);

private:
    void _build_normal_rows();
    void _build_king_rows(int king_team_size);
    engine::VBoxContainer* _titled(engine::Control* parent, const std::string& title);
    // A segmented row of `names` in the page's tighter option style.
    engine::HBoxContainer* _options(engine::Control* parent, const std::vector<std::string>& names,
                                    int selected, std::function<void(int)> on_pick);
    void _pick_mode(int mode);
    void _pick_size(int index);
    void _refresh_arena();
    void _refresh_kind();
    void _refresh_length();

    int _team_size = 2;
    int _difficulty = 1;
    int _arena = 1;
    int _match_length = 1;
    int _game_mode = 0;
    int _king_minutes = 5;
    std::shared_ptr<engine::Theme> _option_theme;

    engine::HBoxContainer* _mode_row = nullptr;
    engine::HBoxContainer* _size_row = nullptr;
    engine::HBoxContainer* _arena_row = nullptr;
    engine::HBoxContainer* _length_row = nullptr;
    engine::HBoxContainer* _king_row = nullptr;
    engine::HBoxContainer* _level_row = nullptr;
    engine::VBoxContainer* _normal_rows = nullptr;
    engine::VBoxContainer* _king_rows = nullptr;
    engine::Label* _length_text = nullptr;
    engine::Label* _king_note = nullptr;
    engine::Button* _start = nullptr;
    engine::Button* _chaos = nullptr;
};

}  // namespace tarku
