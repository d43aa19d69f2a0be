/*
 * Builds the room page in code and keeps it in step with the lobby state that Net holds. ready
 * builds the widgets once and connects lobby_changed to refresh, which reads the state again and
 * redraws teams, bench, settings, lock and actions from it. Clicks on teams, settings and the
 * match buttons send a request through Net, and refresh then shows what the lobby holds. _lists,
 * _teams and the setting blocks link the build methods, which fill them, to the refresh methods,
 * which use them.
 */
#include "src/ui/lobby.hpp"

#include <algorithm>
#include <memory>

#include "engine/input/input.hpp"
#include "engine/io/json_util.hpp"
#include "engine/net/host_resolver.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/h_separator.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/hflow_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/rules.hpp"
#include "src/net/lobby_rules.hpp"
#include "src/net/net.hpp"
#include "src/ui/chaos_panel.hpp"
#include "src/ui/menu_background.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

using engine::Button;
using engine::Color;
using engine::Control;
using engine::Label;

namespace {

const Color WASH = Color::from_rgb24(0x0e1a33, 0.55f);
const Color BENCH_TINT = UiTheme::MUTED;
const std::array<Color, 2> TEAM_TINT{UiTheme::BLUE, UiTheme::RED};
constexpr float TEAM_STRETCH = 1.4f;
constexpr int SETTING_FONT_SIZE = 18;
constexpr const char* BEACH_TIP = "Praia só no 2 x 2 e no 3 x 3";
// The frame is kept snug so that two full teams of six, the settings and the
// leader's buttons all fit the design window: less paper above and below the
// cards' content, thinner gaps and separators, and the settings panel's
// buttons a little lower than the theme's.
constexpr int COLUMN_GAP = 10;
constexpr float CARD_MARGIN_Y = 18.0f;
constexpr float LOCK_BOX_MARGIN_Y = 16.0f;
constexpr int CARD_SEPARATOR = 10;
constexpr float SNUG_BUTTON = 4.0f;

Label* label(Control* parent, const std::string& name, const std::string& text, std::string_view variation = "") {
    auto* l = parent->make_child<Label>(name, text);
    if (!variation.empty()) l->set_theme_type_variation(std::string(variation));
    return l;
}

Button* button(Control* parent, const std::string& name, const std::string& text, std::string_view variation) {
    auto* b = parent->make_child<Button>(name, text);
    b->set_theme_type_variation(std::string(variation));
    return b;
}

// queue_free leaves the children in the list for now, which is why the second loop can still reach
// them. New rows added straight after this stand beside the hidden old ones until those are freed.
void clear(Control* box) {
    for (const auto& child : box->children()) child->queue_free();
    // Hidden at once so a refresh in the same frame never shows both.
    for (const auto& child : box->children())
        if (auto* c = dynamic_cast<Control*>(child.get())) c->hide();
}

std::vector<std::string> texts(auto const& options) {
    std::vector<std::string> out;
    for (const auto& o : options) out.emplace_back(o);
    return out;
}

// The theme's card with `margin_y` of paper above and below its content.
void snug_card(engine::PanelContainer* panel, float margin_y) {
    // Works on a copy because the box found here belongs to the theme; changing it in place would
    // move the margins of other panels that use it. The override then applies to this panel alone.
    auto box = panel->get_theme_stylebox("panel")->duplicate();
    box->content_margin[engine::StyleBoxFlat::TOP] = margin_y;
    box->content_margin[engine::StyleBoxFlat::BOTTOM] = margin_y;
    panel->add_theme_stylebox_override("panel", box);
}

// The main and ghost buttons of `theme`, `SNUG_BUTTON` lower above and below the text.
std::shared_ptr<engine::Theme> snug_buttons(const engine::Theme& theme) {
    auto snug = engine::Theme::create();
    for (const char* variant : {"Button", "GhostButton"})
        for (const char* state : {"normal", "hover", "pressed", "hover_pressed", "disabled"}) {
            // Two variants in five states make ten copied boxes, so the source theme stays as it
            // was. Taking 4 px off the top and the bottom lowers each button's padding by 8 px.
            auto box = theme.stylebox(state, variant)->duplicate();
            box->content_margin[engine::StyleBoxFlat::TOP] -= SNUG_BUTTON;
            box->content_margin[engine::StyleBoxFlat::BOTTOM] -= SNUG_BUTTON;
            snug->set_stylebox(state, variant, box);
        }
    snug->set_type_variation("GhostButton", "Button");
    return snug;
}

// Returns the index-th button of the block's segmented row, counting buttons only, so other
// children between them don't shift the index. The result is null without such a row or past its
// end; the callers use it directly and must pass an index the block was built with.
Button* option(Control* block, int index) {
    auto* row = block->find_child("Segmented", true);
    if (!row) return nullptr;
    int i = 0;
    for (const auto& child : row->children())
        if (auto* b = dynamic_cast<Button*>(child.get())) {
            if (i == index) return b;
            ++i;
        }
    return nullptr;
}

}  // namespace

Lobby::Lobby() : engine::Node("Lobby") {}

Lobby::~Lobby() = default;

Net* Lobby::_net() const { return Net::of(this); }

void Lobby::ready() {
    Net* net = _net();
    // A dedicated server has nobody to look at the page, and offline there is no lobby to show.
    // Nothing is built then, and refresh, process, show_chaos_rules and lock_action each test a
    // widget pointer before they go on.
    if (!net || !net->is_online() || net->dedicated()) return;
    _build();
    // Connected after _build so that refresh finds its widgets. The direct call is needed because
    // the signal only tells of changes from here on, and the lobby may already be filled.
    net->lobby_changed.connect(this, [this] { refresh(); });
    refresh();
}

void Lobby::process(double) {
    Net* net = _net();
    if (!_ping || !net) return;
    // Read every frame, so the number moves without waiting for lobby_changed. On a peer that is
    // not a client the text is empty.
    _ping->set_text(net->is_client() ? "ping " + std::to_string(net->ping_ms()) + " ms" : "");
}

void Lobby::_build() {
    engine::Input::get().set_mouse_captured(false);
    auto background = std::make_unique<MenuBackground>();
    background->start_angle = float(DEMO_ORBIT_START);
    add_child(std::move(background));
    auto* layer = make_child<engine::CanvasLayer>("Interface", 1);
    _ui = layer->make_child<Control>("Root");
    _ui->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    _ui->set_theme(UiTheme::make());
    _ui->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* wash = _ui->make_child<engine::ColorRect>("Wash", WASH);
    wash->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    wash->set_mouse_filter(Control::MouseFilter::IGNORE);

    auto* margin = _ui->make_child<engine::MarginContainer>("Margin");
    margin->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    margin->set_margins(28, 20, 28, 20);
    auto* column = margin->make_child<engine::VBoxContainer>("Column");
    column->add_theme_constant_override("separation", COLUMN_GAP);
    // Order matters here: these three stack from top to bottom in the column, _build_settings
    // copies button boxes from the theme set on _ui above, and the overlay comes last so it lies
    // over the rest.
    _build_top(column);
    _build_teams(column);
    _build_settings(column);
    _build_chaos_overlay();
}

void Lobby::_build_top(Control* column) {
    auto* top = column->make_child<engine::HBoxContainer>("Top");
    top->add_theme_constant_override("separation", 16);
    auto* heading = top->make_child<engine::VBoxContainer>("Heading");
    heading->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    heading->add_theme_constant_override("separation", 0);
    _title = label(heading, "Title", "Sala", "TitleLabel");
    _title->set_font_size(54);
    _title->add_theme_constant_override("outline_size", 12);
    _subtitle_label = label(heading, "Subtitle", "");
    _subtitle_label->set_text_overrun(Label::Overrun::ELLIPSIS);
    _subtitle_label->set_font_color(Color(1, 1, 1, 0.85f));
    _subtitle_label->set_font_size(17);

    auto* lock = top->make_child<engine::PanelContainer>("LockBox");
    lock->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);
    snug_card(lock, LOCK_BOX_MARGIN_Y);
    auto* lock_row = lock->make_child<engine::HBoxContainer>("Row");
    lock_row->add_theme_constant_override("separation", 10);
    _lock_label = label(lock_row, "LockLabel", "Sala aberta");
    _lock_label->set_vertical_alignment(Label::VerticalAlignment::CENTER);
    _password = lock_row->make_child<engine::LineEdit>("Password");
    _password->set_placeholder("senha para travar");
    _password->set_max_length(PASSWORD_MAX);
    _password->set_custom_minimum_size({210.0f, 0.0f});
    _password->text_submitted.connect(this, [this](const std::string&) { lock_action(); });
    _lock_button = button(lock_row, "Lock", "Travar", "GhostButton");
    _lock_button->pressed.connect(this, [this] { lock_action(); });

    _ping = label(top, "Ping", "");
    _ping->set_vertical_alignment(Label::VerticalAlignment::CENTER);
    _ping->set_font_color(Color(1, 1, 1, 0.85f));
    auto* leave = button(top, "Leave", "Sair da sala", "GhostButton");
    leave->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);
    leave->pressed.connect(this, [this] {
        if (Net* net = _net()) net->leave();
    });
}

void Lobby::_build_teams(Control* column) {
    auto* row = column->make_child<engine::HBoxContainer>("Teams");
    row->add_theme_constant_override("separation", 14);
    row->set_size_flags_vertical(Control::SIZE_EXPAND_FILL);
    // The bench is made between the two teams because the row places its children in that order:
    // blue, bench, red. The index in _teams is the team number used in requests and in members_of.
    _teams[0] = _build_team_card(row, 0);
    _build_bench_card(row);
    _teams[1] = _build_team_card(row, 1);
}

// Makes one team's card and returns pointers to the parts _refresh_team rewrites: the count, the
// rows box and the join button. The widgets themselves belong to the tree. "0/0" and the empty
// rows stand only until the first refresh.
Lobby::TeamCard Lobby::_build_team_card(Control* row, int team) {
    TeamCard card;
    auto* panel = row->make_child<engine::PanelContainer>(team == 0 ? "BlueCard" : "RedCard");
    panel->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    panel->set_stretch_ratio(TEAM_STRETCH);
    snug_card(panel, CARD_MARGIN_Y);
    auto* column = panel->make_child<engine::VBoxContainer>("Column");
    // Both the card's column and its rows box go into _lists, so refresh can narrow the gaps of
    // the whole card at once when teams are large.
    _lists.push_back(column);
    auto* head = column->make_child<engine::HBoxContainer>("Head");
    auto* chip = head->make_child<engine::ColorRect>("Chip", TEAM_TINT[size_t(team)]);
    chip->set_custom_minimum_size({22.0f, 22.0f});
    chip->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);
    auto* name = label(head, "Name", std::string(TEAM_NAMES[size_t(team)]));
    name->set_uppercase(true);
    name->set_weight(700);
    name->set_font_color(TEAM_TINT[size_t(team)]);
    name->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    card.count = label(head, "Count", "0/0");
    column->make_child<engine::HSeparator>("Separator")
        ->add_theme_constant_override("separation", CARD_SEPARATOR);
    card.rows = column->make_child<engine::VBoxContainer>("Rows");
    card.rows->set_size_flags_vertical(Control::SIZE_EXPAND_FILL);
    _lists.push_back(card.rows);
    card.join = button(column, "Join", "Entrar no " + std::string(TEAM_NAMES[size_t(team)]),
                       team == 0 ? "BlueButton" : "RedButton");
    card.join->pressed.connect(this, [this, team] {
        if (Net* net = _net()) net->request_team(team);
    });
    return card;
}

void Lobby::_build_bench_card(Control* row) {
    auto* panel = row->make_child<engine::PanelContainer>("BenchCard");
    panel->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    snug_card(panel, CARD_MARGIN_Y);
    auto* column = panel->make_child<engine::VBoxContainer>("Column");
    _lists.push_back(column);
    auto* head = label(column, "Name", "BANCO");
    head->set_weight(700);
    label(column, "Note", "Quem está aqui assiste a partida.", "MutedLabel")->set_autowrap(Label::Wrap::WORD);
    column->make_child<engine::HSeparator>("Separator")
        ->add_theme_constant_override("separation", CARD_SEPARATOR);
    // A room holds more people than a bench card has room for: the rest scroll.
    auto* scroll = column->make_child<engine::ScrollContainer>("Scroll");
    scroll->set_size_flags_vertical(Control::SIZE_EXPAND_FILL);
    scroll->set_horizontal_scroll_mode(engine::ScrollContainer::ScrollMode::DISABLED);
    _bench_rows = scroll->make_child<engine::VBoxContainer>("Rows");
    _bench_rows->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    _lists.push_back(_bench_rows);
    _bench_button = button(column, "Join", "Ir para o banco", "GhostButton");
    _bench_button->pressed.connect(this, [this] {
        if (Net* net = _net()) net->request_team(LobbyRules::BENCH);
    });
}

// Makes a titled block with one segmented choice and returns it. pick is a pointer to a member
// function, called on this lobby with the index of the chosen option. Option 0 is selected at
// first; _refresh_settings sets the real one. option and _refresh_settings find the row again by
// its name, "Segmented", so they depend on that name.
Control* Lobby::_setting_block(Control* row, const std::string& name, const std::string& title,
                               const std::vector<std::string>& options, void (Lobby::*pick)(int)) {
    auto* block = row->make_child<engine::VBoxContainer>(name);
    block->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    block->add_theme_constant_override("separation", 4);
    label(block, "Title", title, "MutedLabel");
    auto segmented = UiTheme::segmented(options, 0, [this, pick](int i) { (this->*pick)(i); });
    // The buttons are restyled before add_child, since segmented gives up its row in the move and
    // can't be read afterwards.
    for (const auto& child : segmented->children())
        if (auto* b = dynamic_cast<Button*>(child.get())) b->set_font_size(SETTING_FONT_SIZE);
    block->add_child(std::move(segmented));
    return block;
}

void Lobby::_build_settings(Control* column) {
    auto* panel = column->make_child<engine::PanelContainer>("Settings");
    snug_card(panel, CARD_MARGIN_Y);
    // Set on the panel, so the lower buttons reach everything inside it, the action row included,
    // while the top bar and team cards keep the root's theme.
    panel->set_theme(snug_buttons(*_ui->theme()));
    auto* inner = panel->make_child<engine::VBoxContainer>("Column");
    inner->add_theme_constant_override("separation", 12);
    // Six blocks do not fit one row at 1280 px: they flow onto two.
    auto* row = inner->make_child<engine::HFlowContainer>("Blocks");
    row->add_theme_constant_override("h_separation", 22);
    row->add_theme_constant_override("v_separation", 10);
    _mode_block = _setting_block(row, "Mode", "Modo", texts(MODES), &Lobby::_pick_mode);
    _arena_block = _setting_block(row, "Arena", "Mapa", texts(Court::ARENA_NAMES), &Lobby::_pick_arena);
    std::vector<std::string> lengths;
    for (const auto& l : Rules::LENGTHS) lengths.emplace_back(l.name);
    _length_block = _setting_block(row, "Length", "Duração (melhor de 3)", lengths, &Lobby::_pick_length);
    for (int i = 0; i < int(lengths.size()); ++i) option(_length_block, i)->set_tooltip_text(Rules::length_info(i));
    std::vector<std::string> minutes;
    for (int m : KING_MINUTES) minutes.push_back(std::to_string(m) + " min");
    // The title is empty here because it names the king team size, which _refresh_settings reads
    // from Net. The options follow KING_MINUTES in order, and _pick_king turns the index back into
    // minutes with the same table.
    _king_block = _setting_block(row, "King", "", minutes, &Lobby::_pick_king);
    _king_title = dynamic_cast<Label*>(_king_block->find_child("Title", false));
    _level_block = _setting_block(row, "Level", "Dificuldade da CPU", texts(LEVELS), &Lobby::_pick_level);
    _game_block = _setting_block(row, "Game", "Jogo", texts(Net::GAME_MODES), &Lobby::_pick_game);
    option(_game_block, 1)->set_tooltip_text("Barra de ki e poderes especiais sorteados");
    option(_game_block, 2)->set_tooltip_text(
        "Partida por tempo: começa 2 x 2, entra um por minuto até o 6 x 6, com cartas e ponto de ouro");
    _build_actions(inner);
}

void Lobby::_build_actions(Control* column) {
    auto* row = column->make_child<engine::HBoxContainer>("Actions");
    row->add_theme_constant_override("separation", 12);
    auto* rules = button(row, "ChaosRules", "Regras e poderes da Confusão", "GhostButton");
    rules->pressed.connect(this, [this] { show_chaos_rules(true); });
    _status = label(row, "Status", "", "MutedLabel");
    _status->set_horizontal_alignment(Label::HorizontalAlignment::RIGHT);
    _status->set_vertical_alignment(Label::VerticalAlignment::CENTER);
    _status->set_text_overrun(Label::Overrun::CLIP);
    _status->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    _shuffle = button(row, "Shuffle", "Sortear times", "GhostButton");
    _shuffle->pressed.connect(this, [this] {
        if (Net* net = _net()) net->request_shuffle();
    });
    _start = button(row, "Start", "Começar partida!", "Button");
    _start->set_custom_minimum_size({220.0f, 0.0f});
    _start->pressed.connect(this, [this] {
        if (Net* net = _net()) net->request_start();
    });
}

// Builds the rules page once and keeps it hidden, so opening and closing only switch visibility.
// The centring box ignores the mouse, so a click beside the card passes it and meets the dark
// cover instead of the lobby.
void Lobby::_build_chaos_overlay() {
    _chaos_overlay = _ui->make_child<Control>("ChaosRules");
    _chaos_overlay->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    auto* cover = _chaos_overlay->make_child<engine::ColorRect>("Cover", Color(0.0f, 0.0f, 0.0f, 0.6f));
    cover->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    auto* centre = _chaos_overlay->make_child<engine::CenterContainer>("Centre");
    centre->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    centre->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* card = centre->make_child<engine::PanelContainer>("Card");
    auto* page = card->make_child<ChaosPanel>();
    page->back.connect(this, [this] { show_chaos_rules(false); });
    _chaos_overlay->hide();
}

void Lobby::show_chaos_rules(bool on) {
    if (_chaos_overlay) _chaos_overlay->set_visible(on);
}

// --- requests ---------------------------------------------------------------

void Lobby::_pick_mode(int index) {
    // Option 0 stands for the smallest team, so the index is shifted by MIN_TEAM_SIZE;
    // _refresh_settings takes the same amount off again to select the option. The request carries
    // team size and difficulty together, so the current difficulty goes along.
    if (Net* net = _net()) net->request_settings(index + LobbyRules::MIN_TEAM_SIZE, _lobby_int("difficulty", 1));
}

void Lobby::_pick_arena(int index) {
    if (Net* net = _net()) net->request_settings(LobbyRules::team_size(net->lobby()), _lobby_int("difficulty", 1), index);
}

void Lobby::_pick_length(int index) {
    // The arena comes before the length in the argument list, so -1 fills its place and index
    // lands in the length's.
    if (Net* net = _net())
        net->request_settings(LobbyRules::team_size(net->lobby()), _lobby_int("difficulty", 1), -1, index);
}

void Lobby::_pick_king(int index) {
    if (Net* net = _net()) net->request_king_minutes(KING_MINUTES[size_t(index)]);
}

void Lobby::_pick_level(int index) {
    if (Net* net = _net()) net->request_settings(LobbyRules::team_size(net->lobby()), index);
}

void Lobby::_pick_game(int index) {
    if (Net* net = _net()) net->request_game_mode(index);
}

// One action for both directions. A locked room is opened by asking for an empty password; an open
// one is locked with the text in the field. Nothing is sent without a Net or before the field
// exists.
void Lobby::lock_action() {
    Net* net = _net();
    if (!net || !_password) return;
    if (net->is_locked()) {
        net->request_password("");
        return;
    }
    const std::string text = _password->text();
    // A field with nothing but spaces, tabs or line ends is ignored, so it can't turn into a
    // password. Other text goes out as typed, with any spaces around it.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
    net->request_password(text);
    _password->set_text("");
}

// --- refresh ------------------------------------------------------------------

int Lobby::_lobby_int(std::string_view key, int fallback) const {
    Net* net = _net();
    return net ? int(engine::get_int(net->lobby(), key, fallback)) : fallback;
}

int Lobby::_own_team() const {
    Net* net = _net();
    // Looks for this player's id in both teams. Being in neither counts as the bench, also when
    // the id is in no list at all.
    for (int team : {0, 1})
        for (int id : net->members_of(team))
            if (id == net->my_id()) return team;
    return LobbyRules::BENCH;
}

// A public room shows its list name; a room joined by address has no name of
// its own (room_name would only give the address back), so it reads "Sala".
std::string Lobby::_title_text(const Net& net) {
    if (!net.is_client()) return "Sala";
    for (const Net::Room& room : Net::rooms())
        if (room.address == net.last_address) return room.name;
    return "Sala";
}

std::string Lobby::_subtitle() const {
    Net* net = _net();
    if (net->is_client()) return "Conectado em " + net->last_address;
    // Keeps addresses with exactly three dots and leaves out loopback, which only this machine can
    // reach, and self-assigned link-local ones. The rest are joined with ", ", and "?" is shown
    // when none is left.
    std::vector<std::string> addresses;
    for (const std::string& a : engine::HostResolver::local_ipv4_addresses(false))
        if (std::count(a.begin(), a.end(), '.') == 3 && !a.starts_with("127.") && !a.starts_with("169.254."))
            addresses.push_back(a);
    std::string joined;
    for (const std::string& a : addresses) joined += (joined.empty() ? "" : ", ") + a;
    return "Sala neste PC · porta " + std::to_string(Net::DEFAULT_PORT) +
           " (UDP) · rede local: " + (joined.empty() ? "?" : joined);
}

void Lobby::refresh() {
    Net* net = _net();
    // Does nothing before _build has run or while the lobby is empty, so the page keeps its last
    // state. The helpers called below use Net without checking it, so this check covers them too.
    if (!_ui || !net || net->lobby().empty()) return;
    const int size = LobbyRules::team_size(net->lobby());
    // Large teams get tight rows: the padding above and below goes from 8 + 8 to 1 + 1 px and the
    // gaps from 8 to 3. Six rows with five gaps then take 6 x 14 + 5 x 5 = 109 px less.
    const bool compact = size >= COMPACT_FROM;
    const bool leading = net->is_leader();
    const bool king = _lobby_int("game_mode", 0) == LobbyRules::MODE_KING;

    for (engine::BoxContainer* list : _lists) list->add_theme_constant_override("separation", compact ? 3 : 8);
    _title->set_text(_title_text(*net));
    _subtitle_label->set_text(_subtitle());
    for (int team : {0, 1}) _refresh_team(team, size, compact);
    _refresh_bench(compact);
    _refresh_settings(leading, king, size);
    _refresh_lock(leading);
    _refresh_actions(leading);
}

void Lobby::_refresh_team(int team, int size, bool compact) {
    Net* net = _net();
    TeamCard& card = _teams[size_t(team)];
    const std::vector<int> members = net->members_of(team);
    card.count->set_text(std::to_string(members.size()) + "/" + std::to_string(size));
    clear(card.rows);
    for (int place = 0; place < size; ++place) {
        if (size_t(place) < members.size())
            _add_member_row(card.rows, members[size_t(place)], team, compact);
        else
            _add_free_row(card.rows, compact);
    }
    card.join->set_disabled(_own_team() == team || int(members.size()) >= size);
}

void Lobby::_refresh_bench(bool compact) {
    clear(_bench_rows);
    for (int id : _net()->members_of(LobbyRules::BENCH)) _add_member_row(_bench_rows, id, LobbyRules::BENCH, compact);
    _bench_button->set_disabled(_own_team() == LobbyRules::BENCH);
}

void Lobby::_add_member_row(engine::VBoxContainer* rows, int id, int card_team, bool compact) {
    Net* net = _net();
    const bool mine = id == net->my_id();
    // The bench is told apart before the lookup because TEAM_TINT has entries for teams 0 and 1
    // alone.
    const Color tint = card_team == LobbyRules::BENCH ? BENCH_TINT : TEAM_TINT[size_t(card_team)];
    auto* row = rows->make_child<engine::PanelContainer>("Member" + std::to_string(id));
    row->add_theme_stylebox_override(
        "panel", [&] {
            // The player's own row gets a stronger fill, 0.32 against 0.14, and an outline in the
            // same tint; the other rows have their border width set to 0.
            auto box = UiTheme::box(tint.with_alpha(mine ? 0.32f : 0.14f), 10.0f,
                                    mine ? std::optional<Color>(tint) : std::nullopt);
            box->content_margin = glm::vec4(12.0f, compact ? 1.0f : 8.0f, 12.0f, compact ? 1.0f : 8.0f);
            if (!mine) box->set_border_width_all(0.0f);
            return box;
        }());
    auto* line = row->make_child<engine::HBoxContainer>("Line");
    auto* name = label(line, "Name", net->member_name(id));
    name->set_weight(600);
    name->set_text_overrun(Label::Overrun::CLIP);
    name->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    std::vector<std::string> tags;
    if (mine) tags.emplace_back("você");
    if (id == LobbyRules::leader(net->lobby())) tags.emplace_back("★ líder");
    if (!tags.empty()) {
        std::string text = tags[0];
        for (size_t i = 1; i < tags.size(); ++i) text += " · " + tags[i];
        label(line, "Tags", text, "MutedLabel");
    }
}

void Lobby::_add_free_row(engine::VBoxContainer* rows, bool compact) {
    auto* row = rows->make_child<engine::PanelContainer>("Free");
    auto box = UiTheme::box(Color(1, 1, 1, 0.0f), 10.0f, UiTheme::MUTED.with_alpha(0.45f));
    box->content_margin = glm::vec4(12.0f, compact ? 1.0f : 8.0f, 12.0f, compact ? 1.0f : 8.0f);
    row->add_theme_stylebox_override("panel", box);
    label(row, "Text", "vaga livre · CPU", "MutedLabel");
}

void Lobby::_refresh_settings(bool leading, bool king, int size) {
    auto set_row = [](Control* block, int index, bool enabled) {
        UiTheme::set_segmented(dynamic_cast<Control*>(block->find_child("Segmented", true)), index, enabled);
    };
    set_row(_mode_block, size - LobbyRules::MIN_TEAM_SIZE, leading && !king);
    set_row(_arena_block, _lobby_int("arena", LobbyRules::ARENA_GYM), leading && !king);
    const bool beach_fits = size == 2 || size == 3;
    // Comes after set_row, which would otherwise switch the beach on again with the rest. It needs
    // the leader, a mode other than king and size 2 or 3; at size 4 the option is off and the
    // tooltip says why.
    option(_arena_block, LobbyRules::ARENA_BEACH)->set_disabled(!(leading && !king && beach_fits));
    option(_arena_block, LobbyRules::ARENA_BEACH)->set_tooltip_text(beach_fits ? "" : BEACH_TIP);
    set_row(_length_block, _lobby_int("match_length", LobbyRules::MEDIUM_LENGTH), leading && !king);
    // Unlike mode, arena and length, the game choice stays open to the leader in king mode, which
    // leaves a way back out of it.
    set_row(_game_block, _lobby_int("game_mode", 0), leading);
    const int minutes = _lobby_int("king_minutes", KING_MINUTES[0]);
    const auto at = std::find(KING_MINUTES.begin(), KING_MINUTES.end(), minutes);
    // Minutes that aren't in KING_MINUTES select option 0, so the end iterator never becomes an
    // index.
    set_row(_king_block, at == KING_MINUTES.end() ? 0 : int(at - KING_MINUTES.begin()), leading);
    set_row(_level_block, _lobby_int("difficulty", 1), leading);

    const int king_size = _net()->king_config().team_size;
    _king_title->set_text("Tempo (são 2)  ·  " + std::to_string(king_size) + " x " + std::to_string(king_size) +
                          " no ginásio");
    _king_block->set_visible(king);
    // King mode takes its team size from king_config, so the mode, arena and length blocks give
    // their place to the king block. All four stay in the tree, ready for the next switch.
    for (Control* block : {_mode_block, _arena_block, _length_block}) block->set_visible(!king);
}

void Lobby::_refresh_lock(bool leading) {
    const bool locked = _net()->is_locked();
    _lock_label->set_text(locked ? "Essa sala está com senha." : "Sala aberta");
    // The field shows only to a leader whose room is open, since lock_action doesn't read it while
    // the room is locked. The button stays for the leader in both states, as it also opens the
    // room.
    _password->set_visible(leading && !locked);
    _lock_button->set_visible(leading);
    _lock_button->set_text(locked ? "Abrir sala" : "Travar");
}

void Lobby::_refresh_actions(bool leading) {
    Net* net = _net();
    // One person on either team is enough to start; with everyone on the bench the button stays
    // off and the status tells the leader what to do.
    const bool anyone_on_a_team = !net->members_of(0).empty() || !net->members_of(1).empty();
    _shuffle->set_visible(leading);
    _start->set_visible(leading);
    _start->set_disabled(!anyone_on_a_team);
    if (leading)
        _status->set_text(anyone_on_a_team ? "Vagas vazias viram CPU" : "Coloque alguém num time");
    else
        _status->set_text("Esperando " + net->member_name(LobbyRules::leader(net->lobby())) + " começar a partida");
}

}  // namespace tarku
