/*
 * Turns the list of card effects into what the screen shows: text chips per team, one merged mark
 * per targeted player and the face of a single card. Each call works everything out afresh from
 * the effects and the match, and nothing is kept between calls. Names, numbers and court presence
 * come through CardGame, rarity names and colors from KingCards, and the rest from the effect and
 * its card record.
 */
#include "src/game/king/cards/card_marks.hpp"

#include "engine/io/json_util.hpp"
#include "src/game/king/cards/king_cards.hpp"
#include "src/game/match/game.hpp"

namespace tarku {

namespace {

constexpr size_t MAX_TEXT = 400;
constexpr size_t MAX_ICON = 16;

// The separator goes in only once there is text, so an empty first part, such as a missing icon,
// leaves no gap: {"", "Ana #7", "2 saques"} gives "Ana #7  2 saques".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

}  // namespace

std::vector<CardMarks::Chip> CardMarks::chips(const std::vector<CardEffectPtr>& effects, const CardGame& game,
                                              int team) {
    std::vector<Chip> list;
    for (const CardEffectPtr& effect : effects) {
        if (!effect || !effect->active || effect->team != team) continue;
        std::vector<std::string> parts{engine::get_string(effect->card, "icone", "", MAX_ICON)};
        if (effect->target_pid >= 0) {
            std::string who = game.card_player_name(effect->target_pid);
            if (std::optional<int> number = game.card_player_number(effect->target_pid))
                who += " #" + std::to_string(*number);
            parts.push_back(who);
        }
        // Waiting takes the place of the effect's own text; an effect with neither adds no part.
        const std::string state = effect->waiting(game) ? std::string("esperando") : effect->chip_text();
        if (!state.empty()) parts.push_back(state);
        list.push_back({joined(parts, "  "), effect->color()});
    }
    return list;
}

std::map<int, HighlightMarking> CardMarks::highlights(const std::vector<CardEffectPtr>& effects,
                                                   const CardGame& game) {
    std::map<int, HighlightMarking> marks;
    for (const CardEffectPtr& effect : effects) {
        if (!effect || !effect->active || effect->target_pid < 0) continue;
        const HighlightMarking marking = effect->highlight(game);
        if (marking.empty()) continue;
        // The entry is created only after the empty check, so a player in the map has something to
        // show.
        HighlightMarking& mark = marks[effect->target_pid];
        // The first ring decides the ring's look; icons add up; the last line wins.
        if (marking.ring && !mark.ring) {
            mark.ring = true;
            mark.color = marking.color;
            mark.particles = marking.particles;
        }
        if (!marking.icon.empty()) {
            mark.icon = mark.icon.empty() ? marking.icon : mark.icon + " " + marking.icon;
            // An icon lends its color only to a mark without one; a ring met later in the list
            // still sets its own.
            if (!mark.color) mark.color = marking.color;
        }
        if (!marking.line.empty()) {
            mark.line = marking.line;
            mark.line_color = marking.line_color;
        }
    }
    return marks;
}

CardView CardMarks::view(const CardEffect& effect, const CardGame& game) {
    CardView view;
    // Any team but 0 reads as 1, so the index below is one of the two teams.
    const int team = effect.team == 0 ? 0 : 1;
    const std::string rarity = engine::get_string(effect.card, "raridade", "", MAX_TEXT);
    view.team_name = std::string(Game::TEAM_NAMES[size_t(team)]);
    view.team_color = Game::TEAM_COLORS[size_t(team)];
    view.icon = engine::get_string(effect.card, "icone", "", MAX_ICON);
    view.effect_color = effect.color();
    view.title = engine::get_string(effect.card, "nome", "", MAX_TEXT);
    view.desc = effect.describe(game);
    if (effect.target_pid >= 0) {
        view.player = game.card_player_name(effect.target_pid);
        if (std::optional<int> number = game.card_player_number(effect.target_pid))
            view.player += "  ·  nº " + std::to_string(*number);
    }
    // An unknown rarity shows its id as the name.
    view.rarity_name = engine::get_string(KingCards::rarity(rarity), "nome", rarity, MAX_TEXT);
    view.rarity_color = KingCards::rarity_color(rarity);
    view.legendary = rarity == KingCards::LEGENDARY;
    return view;
}

}  // namespace tarku
