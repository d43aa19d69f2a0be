/*
 * Builds the page for a match against the CPU out of segmented option rows and keeps the choices
 * in plain members. A click runs the row's callback, which stores the picked index or the value
 * derived from it and, where other widgets depend on that value, calls a `_refresh_` method.
 * `load` follows the same path with the session's remembered values: it stores them, reselects the
 * rows and refreshes what depends on them. The page starts nothing itself; its bottom buttons only
 * emit signals, and the owner reads the choices through the getters.
 */
#include "src/ui/menu_cpu_page.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/h_separator.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/game/king/king_mode.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/rules.hpp"
#include "src/net/net.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

// A title sits this close to the row it names.
constexpr int TITLE_GAP = 6;
// The option rows are drawn tighter than the theme's buttons, so the five
// team sizes fit the menu's column.
constexpr float OPTION_PADDING = 8.0f;
constexpr int OPTION_FONT_SIZE = 18;
constexpr int OPTION_GAP = 6;
// The same for the three buttons at the bottom, a little roomier.
constexpr float ACTION_PADDING = 12.0f;
constexpr int ACTION_FONT_SIZE = 20;
constexpr int ACTION_GAP = 10;

// Changes only the left and right margins, so the vertical padding stays as the theme made it. A
// variant that has no style box for some state is skipped for that state.
std::shared_ptr<engine::Theme> tight_theme(float padding, int font_size, int gap) {
    auto theme = UiTheme::make();
    for (std::string_view variant : {"Button", "GhostButton", "BlueButton"}) {
        for (std::string_view state : {"normal", "hover", "pressed", "hover_pressed", "disabled"})
            if (auto style = theme->stylebox(state, variant)) {
                style->set_content_margin(engine::StyleBoxFlat::LEFT, padding);
                style->set_content_margin(engine::StyleBoxFlat::RIGHT, padding);
            }
        theme->set_font_size("font_size", variant, font_size);
    }
    theme->set_constant("separation", "HBoxContainer", gap);
    return theme;
}

template <size_t N>
std::vector<std::string> texts(const std::array<std::string_view, N>& names) {
    return std::vector<std::string>(names.begin(), names.end());
}

std::vector<std::string> length_names() {
    std::vector<std::string> out;
    for (const auto& info : Rules::LENGTHS) out.emplace_back(info.name);
    return out;
}

// Keeps the order of KING_MINUTES, because the row's callback uses the picked index to look up the
// minutes in that array.
std::vector<std::string> king_choices() {
    std::vector<std::string> out;
    for (int minutes : MenuCpuPage::KING_MINUTES) out.push_back(std::to_string(minutes) + " min");
    return out;
}

// Position of `minutes` among the offered half lengths; the first when none matches.
int king_choice(int minutes) {
    // With {3, 5, 8}, 8 gives index 2, and a value not in the list, such as 4, gives index 0.
    auto it = std::find(MenuCpuPage::KING_MINUTES.begin(), MenuCpuPage::KING_MINUTES.end(), minutes);
    return it == MenuCpuPage::KING_MINUTES.end() ? 0 : int(it - MenuCpuPage::KING_MINUTES.begin());
}

std::string with_numbers(std::string_view pattern, int value) {
    std::string out(pattern);
    // Every `%d` receives the same value, so 3 turns "%d x %d" into "3 x 3". The search resumes at
    // the text just inserted, which is only a number and cannot match again, so the loop ends.
    for (size_t at = out.find("%d"); at != std::string::npos; at = out.find("%d", at))
        out.replace(at, 2, std::to_string(value));
    return out;
}

// The length texts are plain ASCII apart from accents that are already lower case.
std::string lower_ascii(std::string text) {
    // Bytes outside A to Z pass unchanged, which keeps the multi-byte UTF-8 sequences of accented
    // letters whole.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Counts only the children that are buttons, so another kind of child in the row does not shift
// the index. Returns null when the row has fewer buttons than asked for, so the result must be
// tested.
engine::Button* option(engine::Control* row, int index) {
    int i = 0;
    for (const auto& child : row->children())
        if (auto* button = dynamic_cast<engine::Button*>(child.get())) {
            if (i == index) return button;
            ++i;
        }
    return nullptr;
}

}  // namespace

// `_option_theme` is made in the initializer list because `_options` hands it to the rows built in
// the body.
MenuCpuPage::MenuCpuPage(const KingMode& king)
    : MenuPage("cpu"),
      _king_minutes(king.half_minutes),
      _option_theme(tight_theme(OPTION_PADDING, OPTION_FONT_SIZE, OPTION_GAP)) {
    add_label(this, "Contra a CPU", "HeaderLabel");
    _mode_row = _options(this, texts(Net::GAME_MODES), _game_mode, [this](int i) { _pick_mode(i); });

    _build_normal_rows();
    _build_king_rows(king.config.team_size);

    auto* level = _titled(this, "Dificuldade");
    _level_row = _options(level, texts(LEVELS), _difficulty, [this](int i) { _difficulty = i; });

    make_child<engine::HSeparator>();
    auto* row = add_row(this);
    // This row gets its own theme with the ACTION_ values instead of `_option_theme`, since it
    // does not go through `_options`.
    row->set_theme(tight_theme(ACTION_PADDING, ACTION_FONT_SIZE, ACTION_GAP));
    auto* back_button = add_button(row, "Voltar", "GhostButton");
    back_button->pressed.connect(this, [this] { back.emit(); });
    _chaos = add_button(row, "Ver poderes", "BlueButton");
    _chaos->pressed.connect(this, [this] { open_chaos.emit(); });
    _start = add_button(row, "Começar!", "Button");
    _start->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _start->pressed.connect(this, [this] { start.emit(); });

    // The refreshes come last because they dereference widgets created above: the arena row, both
    // row groups, the length label and `_chaos`. Run any earlier, they would meet pointers that
    // are still null.
    _refresh_arena();
    _refresh_kind();
    _refresh_length();
}

// `selected` is a position in `names`, not the value it stands for; callers convert in both
// directions.
engine::HBoxContainer* MenuCpuPage::_options(engine::Control* parent, const std::vector<std::string>& names,
                                             int selected, std::function<void(int)> on_pick) {
    auto* row = parent->add_child(UiTheme::segmented(names, selected, std::move(on_pick)));
    row->set_theme(_option_theme);
    return row;
}

engine::VBoxContainer* MenuCpuPage::_titled(engine::Control* parent, const std::string& title) {
    auto* block = parent->make_child<engine::VBoxContainer>();
    block->add_theme_constant_override("separation", TITLE_GAP);
    add_label(block, title, "MutedLabel");
    return block;
}

void MenuCpuPage::_build_normal_rows() {
    _normal_rows = make_child<engine::VBoxContainer>("NormalRows");
    _normal_rows->add_theme_constant_override("separation", SPACING);

    auto* size = _titled(_normal_rows, "Modo (você + CPUs no seu time)");
    // The row counts from 0 and team sizes from Net::MIN_TEAM_SIZE, so the size is shifted down
    // here and `_pick_size` shifts the picked index back up.
    _size_row =
        _options(size, texts(MODES), _team_size - Net::MIN_TEAM_SIZE, [this](int i) { _pick_size(i); });

    auto* map = _titled(_normal_rows, "Mapa (praia só no 2 x 2 e no 3 x 3)");
    // No other widget depends on the arena, so the pick is stored without a refresh.
    // `_refresh_arena` replaces it later if a new team size does not allow it.
    _arena_row = _options(map, texts(Court::ARENA_NAMES), _arena, [this](int i) { _arena = i; });

    auto* length = _normal_rows->make_child<engine::VBoxContainer>();
    length->add_theme_constant_override("separation", TITLE_GAP);
    // Created empty; `_refresh_length` fills it at the end of the constructor and after each
    // change of length.
    _length_text = add_label(length, "", "MutedLabel");
    _length_text->set_autowrap(engine::Label::Wrap::WORD);
    _length_row = _options(length, length_names(), _match_length, [this](int i) {
        _match_length = i;
        _refresh_length();
    });
}

void MenuCpuPage::_build_king_rows(int king_team_size) {
    _king_rows = make_child<engine::VBoxContainer>("KingRows");
    _king_rows->add_theme_constant_override("separation", SPACING);
    _king_note = add_label(_king_rows, with_numbers(KING_NOTE, king_team_size), "MutedLabel");
    _king_note->set_autowrap(engine::Label::Wrap::WORD);
    auto* halves = _titled(_king_rows, "Duração de cada tempo (são 2)");
    // Stores the minutes rather than the index: picking the second option stores KING_MINUTES[1],
    // which is 5.
    _king_row = _options(halves, king_choices(), king_choice(_king_minutes),
                         [this](int i) { _king_minutes = KING_MINUTES[size_t(i)]; });
}

void MenuCpuPage::load(const Net& net) {
    _team_size = std::clamp(net.offline_team_size, Net::MIN_TEAM_SIZE, Net::MAX_TEAM_SIZE);
    // Remembered values are clamped so that they name an existing option: with three levels, a
    // stored 7 becomes 2 and a stored -1 becomes 0.
    _difficulty = std::clamp(net.offline_difficulty, 0, int(LEVELS.size()) - 1);
    _arena = net.offline_arena;
    UiTheme::set_segmented(_size_row, _team_size - Net::MIN_TEAM_SIZE);
    UiTheme::set_segmented(_level_row, _difficulty);
    // Must follow the assignments of both `_team_size` and `_arena`, because it checks the arena
    // against the team size. The arena is not clamped above for that reason.
    _refresh_arena();
    _match_length = std::clamp(net.offline_match_length, 0, int(Rules::LENGTHS.size()) - 1);
    UiTheme::set_segmented(_length_row, _match_length);
    // A positive number of King minutes selects King mode whatever `offline_game_mode` holds;
    // otherwise the stored mode is clamped to the known ones.
    _game_mode = net.offline_king_minutes > 0
                     ? Net::MODE_KING
                     : std::clamp(net.offline_game_mode, 0, int(Net::GAME_MODES.size()) - 1);
    UiTheme::set_segmented(_mode_row, _game_mode);
    _refresh_kind();
    _refresh_length();
}

// Zero stands for "not King mode", matching `load`, which takes only a positive number as King
// mode.
int MenuCpuPage::king_minutes_to_start() const {
    return _game_mode == Net::MODE_KING ? _king_minutes : 0;
}

std::string MenuCpuPage::length_line(int length) {
    return "Duração: " + lower_ascii(Rules::length_info(length));
}

void MenuCpuPage::_pick_mode(int mode) {
    _game_mode = mode;
    _refresh_kind();
}

void MenuCpuPage::_pick_size(int index) {
    _team_size = index + Net::MIN_TEAM_SIZE;
    _refresh_arena();
}

// Needs `_team_size` to be up to date. The arena that `Court::valid_arena` returns may differ from
// the one picked, so it is written back and the row is reselected to match. The beach button is
// disabled when asking for the beach at this team size yields another arena.
void MenuCpuPage::_refresh_arena() {
    _arena = Court::valid_arena(_team_size, _arena);
    UiTheme::set_segmented(_arena_row, _arena, true);
    if (engine::Button* beach = option(_arena_row, Court::BEACH))
        beach->set_disabled(Court::valid_arena(_team_size, Court::BEACH) != Court::BEACH);
}

// The two row groups exclude each other, and hiding one keeps its choices, so switching modes back
// and forth loses nothing. The powers button shows only in chaos mode.
void MenuCpuPage::_refresh_kind() {
    const bool king = _game_mode == Net::MODE_KING;
    _normal_rows->set_visible(!king);
    _king_rows->set_visible(king);
    _chaos->set_visible(_game_mode == Net::MODE_CHAOS);
}

void MenuCpuPage::_refresh_length() {
    _length_text->set_text(length_line(_match_length));
}

}  // namespace tarku
