/*
 * Presents up to two cards, one per team, over a dimmed screen, and optionally a vote on who goes
 * to the bench. In a tree, show_cards starts a chain of tweens: each card rises, waits, squeezes
 * shut, swaps back for front and opens with a glow; outside one it lands face up at once. The vote
 * box opens below the cards and reports a pick by mouse or digit key through `voted`. fly_away is
 * the one-way end: it closes the vote, shrinks the cards towards the top and queues the layer for
 * deletion. Its tweens ignore the time scale, so slow motion does not stretch them.
 */
#include "src/game/king/card_show.hpp"

#include <SDL2/SDL_scancode.h>

#include <algorithm>

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/ui_root.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

using engine::Color;
using engine::Control;
using engine::Label;
using engine::PanelContainer;
using engine::StyleBoxFlat;
using Trans = engine::Tween::Trans;
using Ease = engine::Tween::Ease;

namespace {

// Times are in seconds and lengths in pixels, except CARD_TOP, a fraction of the screen height
// that places the card's centre, and FLY_SCALE, the size factor at the end of the flight.
constexpr double RISE_TIME = 0.4;
constexpr double RISE_STAGGER = 0.08;
constexpr float RISE_BELOW = 40.0f;
constexpr float CARD_TOP = 0.42f;
constexpr float GLOW_GROW = 15.0f;
constexpr float VOTE_BELOW = 16.0f;
constexpr float FLY_SCALE = 0.12f;
constexpr float FLY_SPREAD = 300.0f;
constexpr float FLY_TOP = 30.0f;

// Every box of a card: a fill, an optional ink border, rounded corners and
// the card's own inner margins.
std::shared_ptr<StyleBoxFlat> card_box(const Color& fill, float border, float radius) {
    auto box = StyleBoxFlat::create();
    box->bg_color = fill;
    box->border_color = CardShow::INK;
    box->set_border_width_all(border);
    box->set_corner_radius_all(radius);
    box->content_margin = glm::vec4(6.0f, 4.0f, 6.0f, 4.0f);
    return box;
}

Label* centred_label(Control* parent, const std::string& name, const std::string& text, int size, int weight,
                     const Color& color) {
    auto* label = parent->make_child<Label>(name, text);
    label->set_font_size(size);
    label->set_weight(weight);
    label->set_font_color(color);
    label->set_horizontal_alignment(Label::HorizontalAlignment::CENTER);
    label->set_vertical_alignment(Label::VerticalAlignment::CENTER);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    return label;
}

void ignore_mouse(Control* control) { control->set_mouse_filter(Control::MouseFilter::IGNORE); }

// All tweens of this layer start here, so none of them follows the game's time scale.
engine::Tween& real_time_tween(engine::Node* node) {
    return node->create_tween()->set_ignore_time_scale(true);
}

}  // namespace

CardShow::CardShow() : engine::CanvasLayer("CardShow", LAYER) {
    _root = make_child<Control>("Root");
    _root->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    _root->set_theme(UiTheme::make());
    ignore_mouse(_root);

    _dim = _root->make_child<engine::ColorRect>("Dim", Color(0.0f, 0.0f, 0.0f, 0.0f));
    _dim->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    ignore_mouse(_dim);

    _skip = _root->make_child<engine::Button>("Skip", "Pular (Enter)");
    _skip->set_theme_type_variation("GhostButton");
    _skip->set_anchors_preset(Control::LayoutPreset::BOTTOM_RIGHT);
    // Offsets from the bottom right corner: the button is 166 wide (190 - 24) and 44 high (150 -
    // 106), and it keeps its distance from the corner when the screen is resized.
    _skip->set_offset(Control::SIDE_LEFT, -190.0f);
    _skip->set_offset(Control::SIDE_RIGHT, -24.0f);
    _skip->set_offset(Control::SIDE_TOP, -150.0f);
    _skip->set_offset(Control::SIDE_BOTTOM, -106.0f);
    _skip->hide();
    _skip->pressed.connect(this, [this] { skip_pressed.emit(); });

    // Only keys that take_key used are marked handled; the others go on to whoever else listens.
    engine::Input::get().raw_event.connect(this, [this](const engine::InputEvent& e) {
        if (take_key(e)) engine::Input::get().set_event_handled();
    });
}

CardShow::~CardShow() = default;

// Outside a tree, or while the viewport still has no area, the root's own size stands in.
glm::vec2 CardShow::_screen() const {
    if (tree()) {
        glm::vec2 size = engine::UiRoot::of(*tree()).viewport_size();
        if (size.x > 0.0f && size.y > 0.0f) return size;
    }
    return _root->size();
}

// Gives the top left corner, not the centre. The two centres lie CARD_SIZE.x + GAP apart around
// the middle of the screen, which leaves exactly GAP between the inner edges. On a 720 high screen
// the centres sit at y = 302.4.
glm::vec2 CardShow::_rest(int team) const {
    const glm::vec2 screen = _screen();
    const float side = team == 0 ? -1.0f : 1.0f;
    return {screen.x / 2.0f + side * (CARD_SIZE.x + GAP) / 2.0f - CARD_SIZE.x / 2.0f,
            CARD_TOP * screen.y - CARD_SIZE.y / 2.0f};
}

void CardShow::show_cards(const std::array<CardView, 2>& views) {
    // Out of a tree nothing animates: the cards lie face up in place at once.
    const bool animate = is_inside_tree();
    if (animate)
        real_time_tween(this).tween_method([this](double a) { _dim->set_color(Color(0, 0, 0, float(a))); }, 0.0,
                                           DIM_ALPHA, 0.25);
    else
        _dim->set_color(Color(0, 0, 0, float(DIM_ALPHA)));
    for (int team = 0; team < 2; ++team) {
        // An empty view builds nothing, so its slot keeps no pivot and the code that later walks
        // the cards passes over it.
        if (views[size_t(team)].empty()) continue;
        _build_card(team, views[size_t(team)]);
        if (animate) {
            _rise(team);
        } else {
            _cards[size_t(team)].pivot->set_position(_rest(team));
            _flip_middle(team);
        }
    }
}

// The nesting splits the motions: the pivot rises and flies with everything, while the holder
// inside it is squeezed for the flip. The glow hangs on the pivot beside the holder, so the flip
// does not squeeze the halo.
void CardShow::_build_card(int team, const CardView& view) {
    Card& card = _cards[size_t(team)];
    card = Card{};
    card.legendary = view.legendary;

    card.pivot = _root->make_child<Control>("Card" + std::to_string(team));
    card.pivot->set_size(CARD_SIZE);
    card.pivot->set_pivot_offset(CARD_SIZE / 2.0f);
    ignore_mouse(card.pivot);

    // A halo in the rarity's colour, drawn by the shadow of an empty box.
    card.glow = card.pivot->make_child<engine::Panel>("Glow");
    auto halo = StyleBoxFlat::create();
    halo->bg_color = Color(0, 0, 0, 0);
    halo->set_corner_radius_all(22.0f);
    halo->shadow_color = Color(view.rarity_color.r, view.rarity_color.g, view.rarity_color.b, 0.9f);
    halo->shadow_size = 26;
    card.glow->add_theme_stylebox_override("panel", halo);
    // The glow reaches 15 pixels past the card on each side, so its scaling centre is shifted by
    // the same 15 to match the card's centre. It starts fully transparent and appears at the flip.
    card.glow->set_position(glm::vec2(-GLOW_GROW));
    card.glow->set_size(CARD_SIZE + glm::vec2(2.0f * GLOW_GROW));
    card.glow->set_pivot_offset(CARD_SIZE / 2.0f + glm::vec2(GLOW_GROW));
    card.glow->set_modulate(Color(1, 1, 1, 0));
    ignore_mouse(card.glow);

    card.holder = card.pivot->make_child<Control>("Holder");
    card.holder->set_size(CARD_SIZE);
    card.holder->set_pivot_offset(CARD_SIZE / 2.0f);
    ignore_mouse(card.holder);

    card.back = _build_back(card.holder);
    card.front = _build_front(card.holder, view, card);
    card.front->hide();

    const glm::vec2 rest = _rest(team);
    // Starts 40 pixels below the screen's bottom edge at the resting x, so the rise is purely
    // vertical.
    card.pivot->set_position({rest.x, _screen().y + RISE_BELOW});
}

PanelContainer* CardShow::_build_back(Control* holder) {
    auto* back = holder->make_child<PanelContainer>("Back");
    back->add_theme_stylebox_override("panel", card_box(BACK_COLOR, 5.0f, 18.0f));
    back->set_size(CARD_SIZE);
    ignore_mouse(back);
    auto* column = back->make_child<engine::VBoxContainer>("Column");
    column->set_alignment(engine::BoxContainer::Alignment::CENTER);
    centred_label(column, "Mark", "?", 120, 700, Color::from_rgb24(0xffd23f));
    centred_label(column, "Title", "REI DA QUADRA", 18, 700, Color(1, 1, 1, 1));
    return back;
}

// Besides building the face, it stores the player, description and badge nodes in `card`, which
// set_text and the badge pulse need later.
PanelContainer* CardShow::_build_front(Control* holder, const CardView& view, Card& card) {
    auto* front = holder->make_child<PanelContainer>("Front");
    front->add_theme_stylebox_override("panel", card_box(CARD_PAPER, 5.0f, 18.0f));
    front->set_size(CARD_SIZE);
    ignore_mouse(front);
    auto* column = front->make_child<engine::VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 2);

    auto* band = column->make_child<PanelContainer>("Band");
    auto band_box = card_box(view.team_color, 0.0f, 0.0f);
    band_box->corner_radius = glm::vec4(12.0f, 12.0f, 0.0f, 0.0f);
    band->add_theme_stylebox_override("panel", band_box);
    ignore_mouse(band);
    centred_label(band, "Team", view.team_name, 17, 700, Color(1, 1, 1, 1))->set_uppercase(true);

    auto* icon = centred_label(column, "Icon", view.icon, 84, 700, view.effect_color);
    icon->set_outline(14, INK);
    // The icon takes the column's spare height, which pushes the texts and the badge towards the
    // bottom.
    icon->set_size_flags_vertical(Control::SIZE_EXPAND_FILL);

    centred_label(column, "Title", view.title, 22, 700, INK)->set_uppercase(true);

    card.player = centred_label(column, "Player", view.player, 16, 650, INK);
    // An empty name is hidden rather than left as a blank row in the column.
    card.player->set_visible(!view.player.empty());

    card.desc = centred_label(column, "Desc", view.desc, 14, 500, INK.lightened(0.15f));
    card.desc->set_autowrap(Label::Wrap::WORD);
    card.desc->set_custom_minimum_size({200.0f, 38.0f});

    auto* badge = column->make_child<PanelContainer>("Badge");
    auto badge_box = card_box(view.rarity_color, 2.0f, 9.0f);
    badge_box->content_margin.x = 12.0f;
    badge_box->content_margin.z = 12.0f;
    badge->add_theme_stylebox_override("panel", badge_box);
    badge->set_size_flags_horizontal(Control::SIZE_SHRINK_CENTER);
    ignore_mouse(badge);
    centred_label(badge, "Rarity", view.rarity_name, 12, 700, view.legendary ? INK : Color(1, 1, 1, 1))
        ->set_uppercase(true);
    card.badge = badge;

    auto* spacer = column->make_child<Control>("Spacer");
    spacer->set_custom_minimum_size({0.0f, 8.0f});
    ignore_mouse(spacer);
    return front;
}

// The steps run one after another. The last wait subtracts what has already passed, so the flip
// starts at FLIP_AT counted from the start of the show: for team 1 that is 0.08 + 0.4 + (FLIP_AT -
// 0.48). FLIP_AT must therefore be at least 0.4 for team 0 and 0.48 for team 1, or the wait turns
// negative.
void CardShow::_rise(int team) {
    Card& card = _cards[size_t(team)];
    const glm::vec2 rest = _rest(team);
    Control* pivot = card.pivot;
    auto& tween = real_time_tween(pivot);
    tween.tween_interval(RISE_STAGGER * team);
    tween.tween_property<glm::vec2>([pivot] { return pivot->position(); },
                                    [pivot](const glm::vec2& p) { pivot->set_position(p); }, rest, RISE_TIME)
        .trans(Trans::BACK)
        .ease(Ease::OUT);
    tween.tween_interval(FLIP_AT[size_t(team)] - RISE_TIME - RISE_STAGGER * team);
    tween.tween_callback([this, team] { _flip(team); });
}

// Fakes a turn by scaling x from 1 to 0 and back. The faces are swapped between the halves, when
// the card has no width and the change can't be seen.
void CardShow::_flip(int team) {
    Control* holder = _cards[size_t(team)].holder;
    if (!holder) return;
    const double half = FLIP_TIME / 2.0;
    auto& tween = real_time_tween(holder);
    tween.tween_method([holder](double s) { holder->set_scale({float(s), 1.0f}); }, 1.0, 0.0, half)
        .trans(Trans::SINE)
        .ease(Ease::IN);
    tween.tween_callback([this, team] { _flip_middle(team); });
    tween.tween_method([holder](double s) { holder->set_scale({float(s), 1.0f}); }, 0.0, 1.0, half)
        .trans(Trans::SINE)
        .ease(Ease::OUT);
}

// Also called directly when nothing is animated; then only the faces and `face_up` change, and the
// return below skips the glow and the badge pulse.
void CardShow::_flip_middle(int team) {
    Card& card = _cards[size_t(team)];
    card.back->hide();
    card.front->show();
    card.face_up = true;
    if (!is_inside_tree()) return;

    Control* glow = card.glow;
    // Two tweens on one node, so the fade and the growth run side by side. The glow lights up in
    // 0.12 seconds and dies in another 0.5, while the growth to 1.18 ends at 0.5, shortly before
    // the glow is gone.
    auto& fade = real_time_tween(glow);
    fade.tween_method([glow](double a) { glow->set_modulate(Color(1, 1, 1, float(a))); }, 0.0, 0.95, 0.12);
    fade.tween_method([glow](double a) { glow->set_modulate(Color(1, 1, 1, float(a))); }, 0.95, 0.0, 0.5);
    auto& grow = real_time_tween(glow);
    grow.tween_method([glow](double s) { glow->set_scale(glm::vec2(float(s))); }, 1.0, 1.18, 0.5);
    if (card.legendary) _pulse_badge(team);
}

// One cycle lasts 0.9 seconds. Red and green go above 1, so the badge brightens towards gold
// instead of only being tinted.
void CardShow::_pulse_badge(int team) {
    Control* badge = _cards[size_t(team)].badge;
    const glm::vec3 white(1.0f), bright(1.6f, 1.4f, 0.9f);
    auto tint = [badge](const glm::vec3& c) { badge->set_self_modulate(Color(c.x, c.y, c.z, 1.0f)); };
    auto& tween = real_time_tween(badge).set_loops();
    tween.tween_value<glm::vec3>(tint, white, bright, 0.45);
    tween.tween_value<glm::vec3>(tint, bright, white, 0.45);
}

void CardShow::set_text(int team, const std::string& desc, const std::string& player) {
    if (!has_card(team)) return;
    Card& card = _cards[size_t(team)];
    card.desc->set_text(desc);
    card.player->set_text(player);
    card.player->set_visible(!player.empty());
}

// Once the cards are flying, a late call can't bring the button back.
void CardShow::set_skippable(bool on) { _skip->set_visible(on && !_flying); }

// `ids` decides how many buttons there are and `names` runs parallel to it; a missing name leaves
// just the number. Without `interactive` no buttons exist, so neither mouse nor digits can vote
// and the box only informs.
void CardShow::show_vote(const std::string& team_name, const Color& team_color,
                         const std::vector<std::string>& names, const std::vector<int>& ids, bool interactive,
                         int seconds) {
    // Must come before the new values are stored, because closing clears the ids and buttons of
    // the previous vote.
    close_vote();
    _vote_ids = ids;
    _vote_team = team_name;
    _vote_interactive = interactive;

    _vote_box = _root->make_child<PanelContainer>("VoteBox");
    _vote_box->set_anchors_preset(Control::LayoutPreset::CENTER_TOP);
    // Growing to both sides keeps the box centred when the countdown or the status changes its
    // width.
    _vote_box->set_grow_horizontal(Control::GrowDirection::BOTH);
    _vote_box->set_offset(Control::SIDE_TOP, CARD_TOP * _screen().y + CARD_SIZE.y / 2.0f + VOTE_BELOW);
    auto* column = _vote_box->make_child<engine::VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 8);
    _vote_title = centred_label(column, "Title", "", UiTheme::DEFAULT_FONT_SIZE, UiTheme::DEFAULT_WEIGHT,
                                team_color.darkened(0.2f));
    if (interactive) {
        auto* row = column->make_child<engine::HBoxContainer>("Buttons");
        row->add_theme_constant_override("separation", 8);
        row->set_alignment(engine::BoxContainer::Alignment::CENTER);
        for (size_t i = 0; i < ids.size(); ++i) {
            const std::string name = i < names.size() ? names[i] : std::string();
            auto* button = row->make_child<engine::Button>("Pick" + std::to_string(i),
                                                           std::to_string(i + 1) + "  " + name);
            button->set_theme_type_variation("GhostButton");
            button->pressed.connect(this, [this, i] { _pick(i); });
            _vote_buttons.push_back(button);
        }
    }
    _vote_status = centred_label(column, "Status", "", UiTheme::DEFAULT_FONT_SIZE, UiTheme::DEFAULT_WEIGHT,
                                 UiTheme::MUTED);
    // Comes last, since it writes into the title and status labels created above.
    update_vote(seconds, "");
}

void CardShow::update_vote(int seconds, const std::string& status) {
    if (!_vote_box) return;
    _vote_seconds = seconds;
    _refresh_vote_title();
    _vote_status->set_text(status);
}

// Needs an open vote: the title label is used without a check, and update_vote makes sure of the
// box first.
void CardShow::_refresh_vote_title() {
    const std::string secs = std::to_string(_vote_seconds);
    _vote_title->set_text(_vote_interactive
                              ? "Vote: quem do " + _vote_team + " vai para o banco? (" + secs + " s)"
                              : "O " + _vote_team + " está escolhendo quem vai para o banco... (" + secs + " s)");
}

// All buttons are disabled before the signal goes out, so one box yields at most one vote. The
// emit stays last because a listener may close the vote, which empties both lists. Picking index 1
// sends the second id, not the index.
void CardShow::_pick(size_t index) {
    if (index >= _vote_buttons.size() || index >= _vote_ids.size() || _vote_buttons[index]->disabled()) return;
    for (engine::Button* button : _vote_buttons) button->set_disabled(true);
    _vote_buttons[index]->set_theme_type_variation("Button");
    voted.emit(_vote_ids[index]);
}

void CardShow::close_vote() {
    if (!_vote_box) return;
    // Deferred: a pick may close the box from inside its own button's signal.
    _vote_box->hide();
    _vote_box->queue_free();
    // The nodes live on until the deferred deletion, but the pointers are dropped now, so a later
    // update_vote or a second close does nothing.
    _vote_box = nullptr;
    _vote_title = nullptr;
    _vote_status = nullptr;
    _vote_buttons.clear();
    _vote_ids.clear();
}

// Works once; further calls return at the flag. Outside a tree there is no flight and the layer is
// queued for deletion immediately.
void CardShow::fly_away() {
    if (_flying) return;
    close_vote();
    _flying = true;
    _skip->hide();
    if (!is_inside_tree()) {
        queue_free();
        return;
    }
    const glm::vec2 screen = _screen();
    auto& tween = real_time_tween(this).set_parallel(true);
    // Fades from the current dimming rather than the full value, so leaving during the fade-in
    // causes no jump. This step exists even without cards, so the tween has something to finish.
    tween.tween_method([this](double a) { _dim->set_color(Color(0, 0, 0, float(a))); }, _dim->color().a, 0.0,
                       0.5);
    for (int team = 0; team < 2; ++team) {
        Control* pivot = _cards[size_t(team)].pivot;
        if (!pivot) continue;
        // On a 1280 wide screen the shrunk cards end with their left edges at x = 340 and 940. If
        // a card were 200 wide, the pivot for 340 would go to 340 - 88 = 252, and the scaled edge
        // would lie at 252 + 100 - 12 = 340.
        const glm::vec2 to{screen.x / 2.0f + (team == 0 ? -FLY_SPREAD : FLY_SPREAD), FLY_TOP};
        // Scaling about the centre: place the centre where the shrunk card's
        // top left lands on `to`.
        const glm::vec2 target = to - CARD_SIZE * (1.0f - FLY_SCALE) / 2.0f;
        tween.tween_property<glm::vec2>([pivot] { return pivot->position(); },
                                        [pivot](const glm::vec2& p) { pivot->set_position(p); }, target, FLY_TIME)
            .ease(Ease::IN)
            .trans(Trans::QUAD);
        tween.tween_property<glm::vec2>([pivot] { return pivot->scale(); },
                                        [pivot](const glm::vec2& s) { pivot->set_scale(s); },
                                        glm::vec2(FLY_SCALE), FLY_TIME)
            .ease(Ease::IN)
            .trans(Trans::QUAD);
        tween.tween_method([pivot](double a) { pivot->set_modulate(Color(1, 1, 1, float(a))); }, 1.0, 0.0,
                           FLY_TIME)
            .ease(Ease::IN)
            .trans(Trans::QUAD);
    }
    tween.finished.connect(this, [this] { queue_free(); });
}

// Returns true only if the key was used. Releases and auto-repeats are refused, so holding a key
// does not act twice.
bool CardShow::take_key(const engine::InputEvent& event) {
    if (event.kind != engine::InputEvent::Kind::KEY || !event.pressed || event.repeat) return false;
    // A visible skip button takes precedence: Enter skips, and digits do not vote until it is
    // hidden.
    if (skip_visible()) {
        if (event.scancode != SDL_SCANCODE_RETURN && event.scancode != SDL_SCANCODE_KP_ENTER) return false;
        skip_pressed.emit();
        return true;
    }
    if (_vote_buttons.empty() || !_vote_box || !_vote_box->visible()) return false;
    // The top row's digits 1 to 9 (SDL numbers them in a run from 1).
    const int index = event.scancode - SDL_SCANCODE_1;
    // Key 3 gives index 2. The 0 key follows 9 in SDL's numbering and would give 9, which the
    // upper limit of 8 rejects; a tenth choice can be picked only by mouse.
    if (index < 0 || index > SDL_SCANCODE_9 - SDL_SCANCODE_1 || size_t(index) >= _vote_buttons.size()) return false;
    // After a vote the buttons are disabled, so further digits are left to other listeners.
    if (_vote_buttons[size_t(index)]->disabled()) return false;
    _pick(size_t(index));
    return true;
}

// Also checks the range, so the readers below and set_text accept any team number.
bool CardShow::has_card(int team) const {
    return team >= 0 && team < 2 && _cards[size_t(team)].pivot != nullptr;
}

bool CardShow::card_face_up(int team) const { return has_card(team) && _cards[size_t(team)].face_up; }

std::string CardShow::card_desc(int team) const {
    return has_card(team) ? _cards[size_t(team)].desc->text() : std::string();
}

// Reads as empty while the label is hidden.
std::string CardShow::card_player(int team) const {
    if (!has_card(team) || !_cards[size_t(team)].player->visible()) return "";
    return _cards[size_t(team)].player->text();
}

bool CardShow::skip_visible() const { return _skip->visible(); }

// Empty when no vote is open, since closing resets the label pointer.
std::string CardShow::vote_title() const { return _vote_title ? _vote_title->text() : std::string(); }

std::string CardShow::vote_status() const { return _vote_status ? _vote_status->text() : std::string(); }

}  // namespace tarku
