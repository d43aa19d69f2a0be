/*
 * Builds a help panel for the chaos mode: an introduction, a scrolling list of ki rules and
 * powers, and a back button. The list is filled once in the constructor from the tables in Chaos,
 * while the introduction is rewritten whenever the controls change, because it names a key. Both
 * go through rich text markup, so plain text is escaped before any tags are put around it.
 */
#include "src/ui/chaos_panel.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "src/game/chaos/chaos.hpp"
#include "src/settings/settings.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

using engine::Color;
using engine::Label;
using engine::RichTextLabel;

namespace {

constexpr float DARKEN_STEP = 0.12f;
// Colours brighter than this are darkened by readable() before they are used for text.
constexpr float READABLE_LUMINANCE = 0.45f;
constexpr int SECTION_SIZE = 20;
constexpr int LIST_FONT_SIZE = 18;
constexpr const char* POWER_KEY_TAG = "<p1_power>";
constexpr const char* DEFAULT_POWER_KEY = "R";

std::string hex(const Color& c) { return c.to_hex(false); }

// The usual Rec. 709 weights, where green counts most: pure green gives 0.7152 and pure blue
// 0.0722.
float luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The label grows with its text and wraps by word, so the surrounding container decides the width
// and the content the height.
RichTextLabel* rich(engine::Control* parent, const std::string& name) {
    auto* text = parent->make_child<RichTextLabel>(name);
    text->set_fit_content(true);
    text->set_autowrap(RichTextLabel::Wrap::WORD);
    text->add_theme_color_override("default_color", UiTheme::INK);
    text->set_size_flags_horizontal(engine::Control::SIZE_EXPAND_FILL);
    return text;
}

Label* section(engine::Control* parent, const std::string& title) {
    auto* label = parent->make_child<Label>("Section", title);
    label->set_font_color(ChaosPanel::ACCENT);
    label->set_font_size(SECTION_SIZE);
    label->set_weight(700);
    return label;
}

}  // namespace

// Children appear in the order they are made. _intro has to exist before _refresh_intro() runs,
// which dereferences it without a check.
ChaosPanel::ChaosPanel() : engine::VBoxContainer("ChaosPanel") {
    set_custom_minimum_size({MIN_WIDTH, 0.0f});
    add_theme_constant_override("separation", 14);
    make_child<Label>("Title", "Modo Confusão")->set_theme_type_variation("HeaderLabel");
    _intro = rich(this, "Intro");
    _build_list();
    auto* back_button = make_child<engine::Button>("Back", "Voltar");
    back_button->set_theme_type_variation("GhostButton");
    back_button->set_focus_mode(FocusMode::ALL);
    back_button->pressed.connect(this, [this] { back.emit(); });
    _refresh_intro();
}

// The settings are looked up again on entering the tree, and the text is refreshed each time,
// since the keys may have changed while the panel was outside it.
void ChaosPanel::enter_tree() {
    engine::VBoxContainer::enter_tree();
    _refresh_intro();
    // A panel can enter the tree more than once; the flag keeps it from connecting a second time.
    // It is set only when settings were found, so a later entry tries again.
    if (_listening) return;
    if (Settings* settings = Settings::of(this)) {
        settings->controls_changed.connect(this, [this] { _refresh_intro(); });
        _listening = true;
    }
}

// Pure red, at 0.2126, is returned as it is, while white, at 1.0, is darkened step by step until
// it is at or below the limit.
Color ChaosPanel::readable(const Color& color) {
    Color c = color;
    // A bounded loop: darkening always brings the luminance down.
    for (int i = 0; i < 64 && luminance(c) > READABLE_LUMINANCE; ++i) c = c.darkened(DARKEN_STEP);
    return c;
}

// Turns {braces} into bold accent text: "{R}" becomes "[b][color=…]R[/color][/b]". Escaping comes
// first, because afterwards it would also hit the tags added here. Braces must come in pairs, or
// the tags are left unbalanced.
std::string ChaosPanel::intro_markup(const std::string& text) {
    std::string out;
    for (char ch : RichTextLabel::escape(text)) {
        if (ch == '{')
            out += "[b][color=" + hex(ACCENT) + "]";
        else if (ch == '}')
            out += "[/color][/b]";
        else
            out += ch;
    }
    return out;
}

void ChaosPanel::_refresh_intro() {
    const Settings* settings = Settings::of(this);
    std::string text = INTRO;
    if (settings) {
        // The key tags are replaced before intro_markup() escapes the text; afterwards they might
        // no longer be found as written.
        text = settings->with_keys(text);
    } else if (size_t at = text.find(POWER_KEY_TAG); at != std::string::npos) {
        // Without settings only the first power key tag is replaced, by the default key.
        text.replace(at, std::string_view(POWER_KEY_TAG).size(), DEFAULT_POWER_KEY);
    }
    _intro->set_text(intro_markup(text));
}

std::string ChaosPanel::intro_text() const { return _intro->parsed_text(); }

void ChaosPanel::_build_list() {
    auto* scroll = make_child<engine::ScrollContainer>("List");
    scroll->set_custom_minimum_size({0.0f, LIST_MIN_HEIGHT});
    scroll->set_size_flags_vertical(SIZE_EXPAND_FILL);
    // With no sideways scrolling, long lines have to wrap within the panel's width.
    scroll->set_horizontal_scroll_mode(engine::ScrollContainer::ScrollMode::DISABLED);
    auto* column = scroll->make_child<engine::VBoxContainer>("Column");
    column->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    column->add_theme_constant_override("separation", 10);

    section(column, "Como encher o ki");
    auto* grid = column->make_child<engine::GridContainer>("KiRules", 2);
    grid->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    // Each rule adds two cells, label then amount, which fill one row of the two-column grid.
    for (const Chaos::KiRule& rule : Chaos::KI_RULES) {
        auto* label = grid->make_child<Label>("Rule", std::string(rule.label));
        label->set_autowrap(Label::Wrap::WORD);
        label->set_size_flags_horizontal(SIZE_EXPAND_FILL);
        label->set_font_color(UiTheme::INK);
        label->set_font_size(LIST_FONT_SIZE);
        auto* amount = grid->make_child<Label>("Amount", "+" + std::to_string(rule.amount));
        amount->set_font_color(ACCENT);
        amount->set_weight(700);
    }

    // One section for each owner, in the order of WHO_NAMES. A label is added even when no power
    // matches, so the index in _sections equals who.
    for (int who = 0; who < 4; ++who) {
        section(column, std::string(Chaos::WHO_NAMES[size_t(who)]));
        std::string markup;
        for (int power = 0; power < Chaos::POWER_COUNT; ++power) {
            const Chaos::PowerInfo& info = Chaos::POWERS[size_t(power)];
            if (info.who != who) continue;
            // Puts an empty line between powers but none before the first.
            if (!markup.empty()) markup += "\n\n";
            // Each entry is the name in its own colour, darkened if needed, then the time in muted
            // brackets, with the description on the next line.
            markup += "[b][color=" + hex(readable(info.colour())) + "]" + RichTextLabel::escape(info.name) +
                      "[/color][/b]  [color=" + hex(UiTheme::MUTED) + "](" +
                      RichTextLabel::escape(Chaos::seconds_text(power)) + ")[/color]\n" +
                      RichTextLabel::escape(info.desc);
        }
        _sections.push_back(rich(column, "Powers" + std::to_string(who)));
        _sections.back()->set_font_size(LIST_FONT_SIZE);
        _sections.back()->set_text(markup);
    }
}

}  // namespace tarku
