/*
 * Lists the rooms given at construction and keeps each row in step with the replies held by the
 * room browser. The rows are built once with their enter buttons disabled; after that
 * `refresh_rooms` rewrites them in place and counts the answered and occupied rooms for the
 * summary line. Pressing an enter button looks the row up by address and emits `join` or
 * `ask_password`, depending on the lock state from the latest refresh. Replies are read through
 * JSON helpers with defaults, so a missing field falls back to a set value.
 */
#include "src/ui/menu_online_page.hpp"

#include "engine/io/json_util.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/net/room_browser.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

using engine::Control;

constexpr float ROW_MARGIN_Y = 6.0f;
constexpr float ROW_MARGIN_LEFT = 14.0f;
constexpr float ROW_MARGIN_RIGHT = 8.0f;
constexpr int NAME_WEIGHT = 700;
// Longest text taken from a reply for one name or build name.
constexpr size_t REPLY_TEXT_MAX = 64;

// The separator goes in only once some text is present: "a" and "b" with ", " give "a, b", and an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

// The names a reply lists; anything that is not a text is skipped.
std::vector<std::string> reply_names(const MenuOnlinePage::Json& status) {
    std::vector<std::string> names;
    for (const auto& entry : engine::get_array(status, "names")) {
        // The empty default marks an entry that is not a text, and a name that is itself empty is
        // skipped with it. A reply with only such entries therefore counts as a room without
        // players.
        std::string name = engine::as_string(entry, "", REPLY_TEXT_MAX);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// Prefers the name of the build and falls back to its number, so version 12 without a name reads
// "versão build 12".
std::string other_build(const MenuOnlinePage::Json& status) {
    std::string name = engine::get_string(status, "version_name", "", REPLY_TEXT_MAX);
    if (!name.empty()) return "versão " + name;
    return "versão build " + std::to_string(engine::get_int(status, "version", 0));
}

}  // namespace

MenuOnlinePage::MenuOnlinePage(const std::vector<Net::Room>& rooms) : MenuPage("online") {
    add_label(this, "Jogar online", "HeaderLabel");
    _summary = add_label(this, "procurando salas...", "MutedLabel");

    auto* scroll = make_child<engine::ScrollContainer>("Rooms");
    scroll->set_custom_minimum_size(glm::vec2(0.0f, LIST_MIN_HEIGHT));
    scroll->set_horizontal_scroll_mode(engine::ScrollContainer::ScrollMode::DISABLED);
    scroll->set_size_flags_vertical(SIZE_EXPAND_FILL);
    auto* grid = scroll->make_child<engine::GridContainer>("Grid", 2);
    grid->add_theme_constant_override("h_separation", LIST_GAP);
    grid->add_theme_constant_override("v_separation", LIST_GAP);
    grid->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _rows.reserve(rooms.size());
    for (const Net::Room& room : rooms) _add_row(grid, room);

    auto* row = add_row(this);
    auto* back_button = add_button(row, "Voltar", "GhostButton");
    back_button->pressed.connect(this, [this] { back.emit(); });
    auto* custom = add_button(row, "Outro endereço...", "GhostButton");
    custom->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    custom->pressed.connect(this, [this] { open_custom.emit(); });
}

void MenuOnlinePage::_add_row(engine::GridContainer* grid, const Net::Room& room) {
    // Only the name and address are given here; `locked` keeps its default of false until a reply
    // says otherwise.
    RoomRow row{room.name, room.address};
    row.panel = grid->make_child<engine::PanelContainer>("Room");
    row.panel->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    // The style is kept in the row because `_refresh_row` later changes its background colour to
    // show whether the room has players.
    row.style = UiTheme::box(UiTheme::BLUE.with_alpha(ROOM_IDLE_ALPHA), ROW_RADIUS);
    row.style->set_content_margin(engine::StyleBoxFlat::TOP, ROW_MARGIN_Y);
    row.style->set_content_margin(engine::StyleBoxFlat::BOTTOM, ROW_MARGIN_Y);
    row.style->set_content_margin(engine::StyleBoxFlat::LEFT, ROW_MARGIN_LEFT);
    row.style->set_content_margin(engine::StyleBoxFlat::RIGHT, ROW_MARGIN_RIGHT);
    row.panel->add_theme_stylebox_override("panel", row.style);

    auto* line = row.panel->make_child<engine::HBoxContainer>();
    line->add_theme_constant_override("separation", 10);
    auto* texts = line->make_child<engine::VBoxContainer>();
    texts->add_theme_constant_override("separation", 0);
    texts->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    auto* name = texts->make_child<engine::Label>("Name", room.name);
    name->set_weight(NAME_WEIGHT);
    row.info = add_label(texts, "procurando...", "MutedLabel");
    row.info->set_text_overrun(engine::Label::Overrun::ELLIPSIS);
    row.enter = add_button(line, "Entrar", "BlueButton");
    row.enter->set_custom_minimum_size(glm::vec2(ENTER_MIN_WIDTH, 0.0f));
    row.enter->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    // Stays disabled until `_refresh_row` finds a reply from this room.
    row.enter->set_disabled(true);
    // The callback captures a copy of the address. A reference to the local `row` would dangle,
    // since `row` is moved into `_rows` below and ends with this function.
    std::string address = room.address;
    row.enter->pressed.connect(this, [this, address] { _enter_room(address); });
    _rows.push_back(std::move(row));
}

// Returns null for an address that is not listed. The pointer leads into `_rows`, which grows only
// during construction, so it stays valid for the life of the page.
const MenuOnlinePage::RoomRow* MenuOnlinePage::row(std::string_view address) const {
    for (const RoomRow& r : _rows)
        if (r.address == address) return &r;
    return nullptr;
}

void MenuOnlinePage::refresh_rooms(const RoomBrowser& browser) {
    int answered = 0;
    int busy = 0;
    for (RoomRow& r : _rows) {
        // Reset for each row because `_refresh_row` leaves it untouched when the room has not
        // answered; otherwise the previous room's players would be counted again.
        bool has_players = false;
        if (_refresh_row(r, browser, has_players)) ++answered;
        if (has_players) ++busy;
    }
    _refresh_summary(answered, busy, browser.searching());
}

bool MenuOnlinePage::_refresh_row(RoomRow& r, const RoomBrowser& browser, bool& busy) {
    // A shared empty object lets `status` be a reference in both cases, without copying the reply.
    static const Json none = Json::object();
    auto found = browser.status().find(r.address);
    const Json& status = found == browser.status().end() ? none : found->second;
    // A room missing from the map, a reply that is not an object and an empty object all count as
    // no answer.
    const bool answered = status.is_object() && !status.empty();
    r.enter->set_disabled(!answered);
    // Goes back to the idle colour first, so a room that emptied or stopped answering loses its
    // highlight.
    r.style->bg_color = UiTheme::BLUE.with_alpha(ROOM_IDLE_ALPHA);
    if (!answered) {
        // The last button text stays; only a fresh reply changes it.
        r.locked = false;
        r.info->set_text(browser.searching() ? "procurando..." : "fora do ar");
        return false;
    }
    // `room_info` also sets `busy`, so it must run before the colour is chosen.
    r.info->set_text(room_info(status, &busy));
    if (busy) r.style->bg_color = UiTheme::BLUE.with_alpha(ROOM_BUSY_ALPHA);
    // `_enter_room` reads this flag to choose its signal, so it is updated together with the
    // button's text.
    r.locked = engine::get_bool(status, "locked", false);
    r.enter->set_text(r.locked ? "Senha..." : "Entrar");
    return true;
}

// Joins the parts in a fixed order: other build, state, lock, players. A locked room of this build
// with players A and B waiting reads "no lobby · com senha · A, B". Without names the state is
// "vazia", whatever `in_match` says.
std::string MenuOnlinePage::room_info(const Json& status, bool* busy) {
    std::vector<std::string> parts;
    // A reply without a version defaults to our own, so it is not shown as another build.
    if (engine::get_int(status, "version", Net::VERSION) != Net::VERSION)
        parts.push_back(other_build(status));
    const std::vector<std::string> names = reply_names(status);
    if (names.empty())
        parts.emplace_back("vazia");
    else
        parts.emplace_back(engine::get_bool(status, "in_match", false) ? "em partida" : "no lobby");
    if (engine::get_bool(status, "locked", false)) parts.emplace_back("com senha");
    if (!names.empty()) parts.push_back(joined(names, ", "));
    if (busy) *busy = !names.empty();
    return joined(parts, PART_SEPARATOR);
}

// The total counts every listed room, not only those that answered: 5 rows with 3 answers and 1
// occupied room give "5 salas · 1 sala com gente".
void MenuOnlinePage::_refresh_summary(int answered, int busy, bool searching) {
    if (answered == 0) {
        _summary->set_text(searching ? "procurando salas..." : "nenhuma sala respondeu");
        return;
    }
    std::string people = busy == 0   ? "ninguém jogando agora"
                         : busy == 1 ? "1 sala com gente"
                                     : std::to_string(busy) + " salas com gente";
    _summary->set_text(std::to_string(_rows.size()) + " salas" + std::string(PART_SEPARATOR) + people);
}

void MenuOnlinePage::_enter_room(const std::string& address) {
    // The row is looked up on each press, so the lock state is the one from the latest refresh
    // rather than the one at construction.
    const RoomRow* r = row(address);
    if (!r) return;
    if (r->locked)
        ask_password.emit(address);
    else
        join.emit(address);
}

}  // namespace tarku
