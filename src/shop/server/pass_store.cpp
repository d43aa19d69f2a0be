/*
 * Runs the season pass over one player record: route() picks the operation by method and path, and
 * the operation calls ensure() first, so season, day and week are current before progress is read
 * or changed. Changes go straight into the record, are followed by store.save(), and only then
 * does state_json() build the reply. A prize is never stored with the progress; a claim looks it
 * up in PassCatalog by season, track and level, pays it and notes the level number. Refusals
 * return the same full state with an error text added.
 */
#include "src/shop/server/pass_store.hpp"

#include <algorithm>
#include <optional>

#include "engine/core/rng.hpp"
#include "engine/io/json_util.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/pass_catalog.hpp"
#include "src/shop/server/player_record.hpp"
#include "src/shop/server/shop_store.hpp"
#include "src/shop/shop_text.hpp"
#include "src/shop/whole_number.hpp"

namespace tarku {

namespace {

constexpr std::string_view NO_ACCOUNT = "Conta inválida.";
constexpr std::string_view NO_ROUTE = "Rota não existe.";
constexpr std::string_view XP_LIMIT = "Limite de XP por partida de hoje atingido.";
constexpr std::string_view MATCH_TOO_FAST = "Partida rápida demais.";
constexpr std::string_view NOTHING_TO_CLAIM = "Nada para pegar agora.";
constexpr std::string_view NO_PRIZE = "Esse nível não dá prêmio.";
constexpr std::string_view NOT_REACHED = "Você ainda não chegou no nível %d.";
constexpr std::string_view PREMIUM_ONLY = "Esse prêmio é do Passe Premium.";
constexpr std::string_view ALREADY_CLAIMED = "Você já pegou esse prêmio.";
constexpr std::string_view ALREADY_PREMIUM = "Você já tem o Passe Premium.";
constexpr std::string_view NOT_ENOUGH_COINS = "Moedas insuficientes.";

// Limit for the "trilha" text of a claim; "gratis" and "premium" fit well within it.
constexpr size_t MAX_TRACK_NAME = 32;

std::vector<PassProgress::Mission> fresh_missions(const std::vector<std::string>& ids) {
    std::vector<PassProgress::Mission> out;
    for (const std::string& id : ids) out.push_back({id, 0});
    return out;
}

// The level a reward stands on, or 0 when the record carries none.
int64_t level_in(const PassCatalog::Record& reward) {
    return engine::get_int(reward, "nivel", 0);
}

// A prize chosen by claim() but not yet paid. The track is only a view, so it must point at
// PassCatalog's own names and not at text from the request.
struct Pending {
    std::string_view track;
    int64_t level;
    PassCatalog::Record reward;
};

}  // namespace

// The returned reference points into player.passe, so a change made through it is a change to the
// record, and the caller has to save it.
PassProgress& PassStore::ensure(ShopStore& store, PlayerRecord& player) {
    store.touch(player);
    int64_t time = store.now();
    int64_t season = PassCatalog::season_of(time);
    bool changed = false;
    // Compared for difference, not for a later season, so a stored season of 0 or one ahead of the
    // clock also starts over.
    if (!player.passe || player.passe->temporada != season) {
        // Has to come before the assignment below: the old progress is the only place that tells
        // which prizes were earned and not yet claimed.
        if (player.passe) _close_season(player, *player.passe);
        player.passe = PassProgress::fresh(season);
        changed = true;
    }
    PassProgress& progress = *player.passe;
    // The generator is made on first use, so a seed is drawn only when missions are rolled. When
    // day and week turn together, the weekly draw continues the daily one's sequence.
    std::optional<engine::Rng> rng;
    auto generator = [&]() -> engine::Rng& {
        if (!rng) rng.emplace(store.fresh_seed());
        return *rng;
    };
    int64_t today = Catalog::day_of(time);
    // Old missions are replaced whole, finished or not. No XP is owed for them, since
    // report_match() adds it at the moment a mission is completed.
    if (progress.dia != today) {
        progress.dia = today;
        progress.diarias = fresh_missions(
            PassCatalog::roll_missions(generator(), PassCatalog::DAILY, PassCatalog::DAILY_COUNT));
        changed = true;
    }
    int64_t week = Catalog::week_of(time);
    if (progress.semana != week) {
        progress.semana = week;
        progress.semanais = fresh_missions(
            PassCatalog::roll_missions(generator(), PassCatalog::WEEKLY, PassCatalog::WEEKLY_COUNT));
        changed = true;
    }
    // One save covers the season, day and week steps; a call on the same day with nothing to renew
    // does not save.
    if (changed) store.save();
    return progress;
}

// Pays the prizes of reached levels that were left unclaimed, read from the old season's own
// tracks. With level 7 reached and levels 1 to 5 claimed on a track, the prizes of 6 and 7 are
// paid.
void PassStore::_close_season(PlayerRecord& player, const PassProgress& old) {
    // Without a season there is no track to look prizes up in, and without the claimed lists a
    // prize could be paid twice.
    if (old.temporada < 1 || !old.pegos_known) return;
    int64_t reached = PassCatalog::level_of(old.xp);
    for (std::string_view name : PassCatalog::TRACKS) {
        if (name == PassCatalog::PREMIUM && !old.premium) continue;
        for (const Record& reward : PassCatalog::track(old.temporada, name)) {
            int64_t level = level_in(reward);
            // The paid level is not added to the claimed list, because ensure() replaces this
            // progress right afterwards.
            if (level <= reached && !old.is_claimed(name, level)) _grant(player, reward);
        }
    }
}

// Gives one prize and returns what the player actually received, for "ganhou" in the reply.
// Marking the level as claimed and saving are left to the caller. A reward with "moedas" is paid
// as coins, and its "item" is not looked at.
PassStore::Record PassStore::_grant(PlayerRecord& player, const Record& reward) {
    if (const Record* coins = engine::find_member(reward, "moedas")) {
        int64_t amount = WholeNumber::of(*coins, 0);
        player.moedas += amount;
        return Record{{"moedas", amount}};
    }
    std::string id = engine::get_string(reward, "item", "", 128);
    // An item already owned turns into a share of its price in coins, cut to a whole number: a
    // share of 0.3 on a price of 55 would give 16. Since the inventory grows at once, the second
    // copy of an item within one claim is refunded too.
    if (player.owns(id)) {
        auto refund =
            static_cast<int64_t>(static_cast<double>(Catalog::price_of(id)) * PassCatalog::OWNED_REFUND);
        player.moedas += refund;
        return Record{{"moedas", refund}, {"ja_tinha", id}};
    }
    player.inventario.push_back(id);
    return PassCatalog::describe(Record{{"item", id}});
}

PassStore::Record PassStore::_missions_json(const std::vector<PassProgress::Mission>& missions) {
    Record out = Record::array();
    for (const PassProgress::Mission& entry : missions) {
        const PassCatalog::Mission* definition = PassCatalog::mission(entry.id);
        // A stored id that the catalog does not know is left out, so the list can be shorter than
        // the stored one.
        if (definition == nullptr) continue;
        Record m = Record::object();
        m["id"] = entry.id;
        m["texto"] = PassCatalog::mission_text(*definition);
        m["meta"] = definition->goal;
        // Stored progress above the goal is shown as the goal, so 12 of 10 goes out as 10.
        m["prog"] = std::min(entry.prog, definition->goal);
        m["xp"] = definition->xp;
        m["feita"] = entry.prog >= definition->goal;
        out.push_back(std::move(m));
    }
    return out;
}

// account_json() is read after ensure(), so coins paid by closing a season are already in the
// player's record by then. The pass keys are then set on top of the account's.
PassStore::Record PassStore::state_json(ShopStore& store, PlayerRecord& player) {
    const PassProgress& progress = ensure(store, player);
    int64_t time = store.now();
    int64_t season = progress.temporada;
    int64_t today = Catalog::day_of(time);
    Record out = store.account_json(player);
    out["temporada"] = season;
    out["nome"] = PassCatalog::season_name(season);
    out["inicio"] = PassCatalog::season_start(season);
    out["fim"] = PassCatalog::season_end(season);
    out["xp"] = progress.xp;
    out["nivel"] = PassCatalog::level_of(progress.xp);
    out["xp_nivel"] = PassCatalog::LEVEL_XP;
    out["niveis"] = PassCatalog::LEVELS;
    out["premium"] = progress.premium;
    out["preco_premium"] = PassCatalog::PREMIUM_PRICE;
    Record tracks = Record::object();
    for (std::string_view name : PassCatalog::TRACKS) {
        Record list = Record::array();
        for (const Record& reward : PassCatalog::track(season, name)) {
            Record shown = PassCatalog::describe(reward);
            shown["pego"] = progress.is_claimed(name, level_in(reward));
            list.push_back(std::move(shown));
        }
        tracks[std::string(name)] = std::move(list);
    }
    out["trilhas"] = std::move(tracks);
    out["diarias"] = _missions_json(progress.diarias);
    out["diarias_em"] = Catalog::day_end(today);
    out["semanais"] = _missions_json(progress.semanais);
    out["semanais_em"] = Catalog::week_end(Catalog::week_of(time));
    // The count belongs to the day in partidas_dia. With a limit of 10, 4 matches counted today
    // leave 6, while 4 from another day leave all 10; the record itself is not reset here.
    int64_t counted_today = progress.partidas_dia == today ? progress.partidas : 0;
    out["partidas_xp_restantes"] = std::max<int64_t>(0, PassCatalog::MATCHES_PER_DAY - counted_today);
    return out;
}

// Lays "sucesso" and "erro" over the full state, so a refused client still gets current values.
PassStore::Record PassStore::_refusal(ShopStore& store, PlayerRecord& player, std::string_view message) {
    Record out = state_json(store, player);
    out["sucesso"] = false;
    out["erro"] = message;
    return out;
}

PassStore::Record PassStore::report_match(ShopStore& store, PlayerRecord& player, const Record& body) {
    PassProgress& progress = ensure(store, player);
    int64_t time = store.now();
    int64_t today = Catalog::day_of(time);
    // The reset comes before the limit check, or a count filled yesterday would refuse today's
    // first match.
    if (progress.partidas_dia != today) {
        progress.partidas_dia = today;
        progress.partidas = 0;
    }
    if (progress.partidas >= PassCatalog::MATCHES_PER_DAY) return _refusal(store, player, XP_LIMIT);
    // Measured from the last counted match. With a gap of 60 and a match at 1000, a report at 1050
    // is refused and one at 1060 counts; the refusal leaves "ultima" alone, so it does not
    // lengthen the wait.
    if (time - progress.ultima < Catalog::MATCH_MIN_GAP) return _refusal(store, player, MATCH_TOO_FAST);
    progress.partidas += 1;
    progress.ultima = time;

    const Record* won_value = engine::find_member(body, "venceu");
    const Record* online_value = engine::find_member(body, "online");
    // Only a JSON true counts: a missing key, 1 or "true" reads as false.
    bool won = won_value != nullptr && won_value->is_boolean() && won_value->get<bool>();
    bool online = online_value != nullptr && online_value->is_boolean() && online_value->get<bool>();
    int64_t mode = WholeNumber::member(body, "modo", 0);
    // The counters and the match XP below take their statistics from this result and not from the
    // raw body.
    Record stats = PassCatalog::clean_stats(body);
    Record counters = PassCatalog::counters(won, mode, online, stats);

    // Taken before XP is added, so the client can compare "nivel_antes" with the new "nivel".
    int64_t level_before = PassCatalog::level_of(progress.xp);
    int64_t match_xp = PassCatalog::match_xp(won, engine::get_int(stats, "pontos", 0));
    int64_t gained = match_xp;
    Record completed = Record::array();
    // Both lists are fed by the same counters, so one match can advance a daily and a weekly
    // mission together.
    for (auto* missions : {&progress.diarias, &progress.semanais}) {
        for (PassProgress::Mission& entry : *missions) {
            const PassCatalog::Mission* definition = PassCatalog::mission(entry.id);
            // Skipping finished missions is what keeps their XP from being paid again with the
            // next match.
            if (definition == nullptr || entry.prog >= definition->goal) continue;
            // Progress stops at the goal: 4 plus 3 with a goal of 5 is stored as 5, and the
            // mission completes now.
            entry.prog =
                std::min(entry.prog + engine::get_int(counters, definition->counter, 0), definition->goal);
            if (entry.prog < definition->goal) continue;
            gained += definition->xp;
            completed.push_back({{"texto", PassCatalog::mission_text(*definition)}, {"xp", definition->xp}});
        }
    }
    progress.xp += gained;
    store.save();

    Record out = state_json(store, player);
    out["sucesso"] = true;
    out["ganhou_xp"] = gained;
    out["xp_partida"] = match_xp;
    out["missoes_feitas"] = std::move(completed);
    out["nivel_antes"] = level_before;
    return out;
}

// Works in two steps, first choosing the prizes and then paying them, so a refusal returns before
// anything is marked or paid. For level 0 the track name is ignored.
PassStore::Record PassStore::claim(ShopStore& store, PlayerRecord& player, int64_t level,
                                   std::string_view track_name) {
    PassProgress& progress = ensure(store, player);
    int64_t reached = PassCatalog::level_of(progress.xp);
    int64_t season = progress.temporada;
    std::vector<Pending> gathered;
    if (level == 0) {
        for (std::string_view name : PassCatalog::TRACKS) {
            if (name == PassCatalog::PREMIUM && !progress.premium) continue;
            for (Record& reward : PassCatalog::track(season, name)) {
                int64_t at = level_in(reward);
                if (at <= reached && !progress.is_claimed(name, at))
                    gathered.push_back({name, at, std::move(reward)});
            }
        }
        if (gathered.empty()) return _refusal(store, player, NOTHING_TO_CLAIM);
    } else {
        // An unknown track gets an empty reward and so the same refusal as a level without a
        // prize. The is_claimed() and claimed() calls further down rely on this check of the name.
        Record reward = PassCatalog::is_track(track_name) ? PassCatalog::reward(season, track_name, level)
                                                          : Record::object();
        if (reward.empty()) return _refusal(store, player, NO_PRIZE);
        if (level > reached) return _refusal(store, player, ShopText::fill(NOT_REACHED, level));
        if (track_name == PassCatalog::PREMIUM && !progress.premium)
            return _refusal(store, player, PREMIUM_ONLY);
        if (progress.is_claimed(track_name, level)) return _refusal(store, player, ALREADY_CLAIMED);
        std::string_view name = track_name == PassCatalog::FREE ? PassCatalog::FREE : PassCatalog::PREMIUM;
        gathered.push_back({name, level, std::move(reward)});
    }
    // Nothing refuses from here on, and the single save below covers both the claimed levels and
    // the prizes.
    Record granted = Record::array();
    for (const Pending& pending : gathered) {
        progress.claimed(pending.track).push_back(pending.level);
        granted.push_back(_grant(player, pending.reward));
    }
    store.save();
    Record out = state_json(store, player);
    out["sucesso"] = true;
    out["ganhou"] = std::move(granted);
    return out;
}

// Levels are checked when claiming, not when buying, so premium prizes of levels already reached
// can be claimed right after the purchase.
PassStore::Record PassStore::buy_premium(ShopStore& store, PlayerRecord& player) {
    PassProgress& progress = ensure(store, player);
    if (progress.premium) return _refusal(store, player, ALREADY_PREMIUM);
    if (player.moedas < PassCatalog::PREMIUM_PRICE) return _refusal(store, player, NOT_ENOUGH_COINS);
    player.moedas -= PassCatalog::PREMIUM_PRICE;
    progress.premium = true;
    store.save();
    Record out = state_json(store, player);
    out["sucesso"] = true;
    return out;
}

// An unreadable level must not become 0, since 0 would claim everything; LEVEL_REFUSED takes
// claim() down the single-level path instead.
int64_t PassStore::claim_level(const Record& body) {
    const Record* level = engine::find_member(body, "nivel");
    if (level == nullptr) return 0;
    return WholeNumber::of(*level, LEVEL_REFUSED);
}

PassStore::Reply PassStore::route(ShopStore& store, std::string_view method, std::string_view path,
                                  PlayerRecord* player, const Record& body) {
    // Checked before the path, so a request without an account gets 401 even for an unknown pass
    // route. Refusals by the pass rules, in contrast, go out as 200 with "sucesso" false.
    if (player == nullptr) return {401, Record{{"erro", NO_ACCOUNT}}};
    if (method == "GET" && path == PATH) return {200, state_json(store, *player)};
    if (method == "POST" && path == "/passe/partida") return {200, report_match(store, *player, body)};
    if (method == "POST" && path == "/passe/resgatar") {
        std::string track_name = engine::get_string(body, "trilha", "", MAX_TRACK_NAME);
        return {200, claim(store, *player, claim_level(body), track_name)};
    }
    if (method == "POST" && path == "/passe/premium") return {200, buy_premium(store, *player)};
    return {404, Record{{"erro", NO_ROUTE}}};
}

}  // namespace tarku
