/*
 * Sends the pass requests through the shop and keeps the last good reply in `data`, which the
 * queries read. refresh() and report_match() also work without an account: the load and the
 * reports wait until the shop's account_changed releases them. Claims and the purchase go through
 * _post, one at a time, and are dropped without an account. Accepted replies pass through _apply,
 * which updates the state before `changed` goes out.
 */
#include "src/shop/client/passe.hpp"

#include <utility>

#include "engine/core/scene_tree.hpp"
#include "engine/io/json_util.hpp"
#include "src/shop/client/shop.hpp"
#include "src/shop/pass_catalog.hpp"
#include "src/shop/shop_text.hpp"

namespace tarku {

namespace {

using engine::get_bool;
using engine::get_int;
using engine::get_string;

constexpr int64_t MAX_NUMBER = int64_t(1) << 40;
constexpr int64_t MAX_STAT = 1000000;
constexpr size_t MAX_TEXT = 200;

}  // namespace

Passe::Passe() : engine::Node(std::string(TARGET)) {
    set_pause_mode(PauseMode::ALWAYS);
}

Passe::~Passe() = default;

Passe* Passe::of(const engine::Node* node) {
    if (!node || !node->tree() || !node->tree()->services()) return nullptr;
    return dynamic_cast<Passe*>(node->tree()->services()->find_child(TARGET, false));
}

void Passe::enter_tree() {
    _connect_shop();
}

Shop* Passe::_shop() const {
    return Shop::of(this);
}

bool Passe::_has_account() const {
    const Shop* shop = _shop();
    return shop && !shop->player_id.empty();
}

// The shop may join the services after the pass; every request tries again.
void Passe::_connect_shop() {
    Shop* shop = _shop();
    if (_connected || !shop) return;
    _connected = true;
    shop->account_changed.connect(this, [this] { _on_account_changed(); });
    shop->failed.connect(this, [this](const std::string& reason) { _on_shop_failed(reason); });
}

bool Passe::is_pass_reply(int code, const Json& reply) {
    return code == 200 && engine::find_member(reply, "nivel") != nullptr;
}

// --- queries ---------------------------------------------------------------------------

bool Passe::ready_now() const {
    // `data` starts as an empty object, so this is false until a first reply is applied; level()
    // and xp() give 0 until then.
    return data.is_object() && !data.empty();
}

int64_t Passe::level() const {
    return get_int(data, "nivel", 0, -MAX_NUMBER, MAX_NUMBER);
}

int64_t Passe::xp() const {
    return get_int(data, "xp", 0, -MAX_NUMBER, MAX_NUMBER);
}

bool Passe::is_premium() const {
    return get_bool(data, "premium", false);
}

int64_t Passe::claimable() const {
    const Json& tracks = engine::get_object(data, "trilhas");
    int64_t count = 0;
    int64_t reached = level();
    for (std::string_view track : PassCatalog::TRACKS) {
        if (track == PassCatalog::PREMIUM && !is_premium()) continue;
        for (const Json& reward : engine::get_array(tracks, track)) {
            if (!reward.is_object() || get_bool(reward, "pego", false)) continue;
            // A reward without "nivel" reads as MAX_NUMBER, far above a real level, and is not
            // counted. At level 5, unclaimed rewards at 3, 5 and 6 count as 2.
            if (get_int(reward, "nivel", MAX_NUMBER, -MAX_NUMBER, MAX_NUMBER) <= reached) ++count;
        }
    }
    return count;
}

int64_t Passe::local_time(std::string_view key) const {
    return Shop::local_time(data, key);
}

// --- the account wait ------------------------------------------------------------------

void Passe::_on_account_changed() {
    if (!_has_account()) return;  // a video loading also says "changed"; keep waiting
    if (_pending_load) {
        _pending_load = false;
        _waiting_account = false;
        _load();
    }
    // Emptied before sending, so each report goes out once even if the signal comes again during
    // the loop.
    std::vector<Json> reports = std::exchange(_pending_reports, {});
    for (const Json& body : reports) _send_report(body);
}

void Passe::_on_shop_failed(const std::string& reason) {
    // Shop failures matter here only while a load is waiting for an account; otherwise the shop's
    // own errors would show up as pass errors.
    if (!loading || _has_account()) return;
    // The wait stays armed: once an account exists its load still runs.
    loading = false;
    // Lets the next refresh() ask the shop again instead of returning early.
    _waiting_account = false;
    failed.emit(reason);
}

// --- requests ----------------------------------------------------------------------------

void Passe::refresh(bool create_account) {
    _connect_shop();
    loading = true;
    if (_has_account()) return _load();
    if (_waiting_account) return;
    // Both flags are set before the shop is asked, so a signal that arrives during that call finds
    // them ready.
    _waiting_account = true;
    _pending_load = true;
    if (create_account && _shop()) _shop()->refresh();
}

void Passe::_load() {
    Shop* shop = _shop();
    if (!shop) {
        loading = false;
        return _fail(0, Json::object());
    }
    shop->_request("GET", "/passe", Json::object(),
                   [self = engine::Ref<Passe>(this)](int code, const Json& reply) {
                       if (!self) return;
                       self->loading = false;
                       if (is_pass_reply(code, reply))
                           self->_apply(reply);
                       else
                           self->_fail(code, reply);
                   });
}

void Passe::_apply(const Json& reply) {
    data = reply;
    // Listeners of `changed` may read the pass and the shop alike, so both get the reply first.
    if (Shop* shop = _shop()) shop->_apply_account(reply);
    changed.emit();
}

void Passe::_fail(int code, const Json& reply) {
    if (code == 0) return failed.emit(std::string(MSG_NO_CONNECTION));
    if (code == 404) return failed.emit(std::string(MSG_NOT_THERE));
    // The server's own text wins. A 200 without "nivel" also lands here and, with no "erro", is
    // reported with the number 200.
    std::string erro = get_string(reply, "erro", "", MAX_TEXT);
    failed.emit(erro.empty() ? ShopText::fill(MSG_NO_ANSWER, int64_t(code)) : erro);
}

void Passe::_post(const std::string& path, const Json& body) {
    // A call made while another request runs is dropped without a signal. _has_account() also
    // proves that the shop exists, so `_shop()` needs no null check below.
    if (busy || !_has_account()) return;
    busy = true;
    _shop()->_request("POST", path, body, [self = engine::Ref<Passe>(this)](int code, const Json& reply) {
        if (!self) return;
        self->busy = false;
        if (!is_pass_reply(code, reply)) return self->_fail(code, reply);
        // Applied even when the server refuses, because the reply still carries the pass state;
        // `failed` follows after it.
        self->_apply(reply);
        if (!get_bool(reply, "sucesso", false)) {
            std::string erro = get_string(reply, "erro", "", MAX_TEXT);
            self->failed.emit(erro.empty() ? std::string(MSG_REFUSED) : erro);
            return;
        }
        const Json* given = engine::find_member(reply, "ganhou");
        if (given && given->is_array()) self->claimed.emit(*given);
    });
}

void Passe::claim(int64_t level_number, const std::string& track) {
    _post("/passe/resgatar", Json{{"nivel", level_number}, {"trilha", track}});
}

void Passe::claim_all() {
    // Level 0 without a "trilha" is what sets this request apart from a single claim.
    _post("/passe/resgatar", Json{{"nivel", 0}});
}

void Passe::buy_premium() {
    _post("/passe/premium", Json::object());
}

void Passe::report_match(bool won, int mode, bool online, const Json& row) {
    // Without this connection nothing would release the queued report once an account appears.
    _connect_shop();
    // Missing statistics count as 0, so an empty `row` still gives a full body.
    auto stat = [&row](std::string_view key) { return get_int(row, key, 0, 0, MAX_STAT); };
    Json body{{"venceu", won},
              {"modo", mode},
              {"online", online},
              {"pontos", stat("points")},
              {"ataques", stat("kills")},
              {"bloqueios", stat("blocks")},
              {"aces", stat("aces")},
              {"toques", stat("touches")}};
    if (_has_account()) return _send_report(body);
    _pending_reports.push_back(std::move(body));
}

void Passe::_send_report(const Json& body) {
    Shop* shop = _shop();
    if (!shop) return;
    // Leaves `busy` alone, so a report can go out during a claim. It has left the queue by now and
    // is not sent again on failure.
    shop->_request("POST", "/passe/partida", body,
                   [self = engine::Ref<Passe>(this)](int code, const Json& reply) {
                       if (!self || !is_pass_reply(code, reply))
                           return;  // a lost report is not the player's concern
                       self->_apply(reply);
                       if (get_bool(reply, "sucesso", false)) self->match_xp.emit(reply);
                   });
}

}  // namespace tarku
