/*
 * Sends the shop's requests and turns the replies into cached state and signals. Requests leave
 * through _request, which gives its callback a status and a JSON object; account replies go on to
 * _apply_account, which updates the cache, saves it, adjusts the look and emits account_changed.
 * enter_tree loads the saved record, refresh then fetches the shop list and loads or registers the
 * account, and process polls for the replies. Callers that need a registration share one through
 * _registering, while purchases, bonus and invites exclude each other through busy.
 */
#include "src/shop/client/shop.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/io/json_util.hpp"
#include "src/net/net.hpp"
#include "src/player/look.hpp"
#include "src/settings/settings.hpp"
#include "src/settings/settings_file.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/client/ad_plugin.hpp"
#include "src/shop/client/ads.hpp"
#include "src/shop/client/token_store.hpp"
#include "src/shop/shop_text.hpp"

namespace tarku {

namespace {

using engine::get_bool;
using engine::get_int;
using engine::get_string;

// Server times and counts are clamped before they become integers, so a
// damaged or hostile reply cannot overflow the arithmetic on them.
constexpr int64_t MAX_TIME = int64_t(1) << 40;
// Bounds the balance and also each single amount reported through earned.
constexpr int64_t MAX_COINS = int64_t(1) << 40;
// Bounds friends and ads left, which keeps the friend difference times REFERRAL_COINS in
// _apply_account far inside 64 bits.
constexpr int64_t MAX_COUNT = 1000000;
constexpr size_t MAX_TEXT = 200;
constexpr size_t MAX_CODE = 32;

// Ids and tokens travel in an HTTP header: printable ASCII without spaces only.
bool is_credential(std::string_view text) {
    if (text.empty() || text.size() > Shop::MAX_ID) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// A malformed value reads as absent, so a damaged stored id leads refresh to register instead of
// sending a broken header.
std::string credential_of(const Shop::Json& record, std::string_view key) {
    std::string text = get_string(record, key, "", Shop::MAX_ID);
    return is_credential(text) ? text : "";
}

// Keeps the port and any user part: "localhost:80/api" gives "localhost:80". With no delimiter,
// end is npos and the whole text is returned.
std::string host_of(std::string_view rest) {
    size_t end = rest.find_first_of("/?#");
    return std::string(rest.substr(0, end));
}

bool is_loopback_host(std::string_view authority) {
    if (authority.find('@') != std::string_view::npos) return false;
    if (authority.rfind("[::1]", 0) == 0) {
        std::string_view after = authority.substr(5);
        // Only a port may follow the bracket; "[::1]x" is a different host.
        return after.empty() || after[0] == ':';
    }
    std::string_view host = authority.substr(0, authority.find(':'));
    if (host == "localhost") return true;
    // A dotted IPv4 address of 127.0.0.0/8, four plain numbers and nothing else.
    int parts = 0;
    size_t start = 0;
    // The bound is <= so that a trailing dot still yields one last empty part, which is refused:
    // "127.0.0.1." fails, as does an empty host.
    while (start <= host.size()) {
        size_t dot = host.find('.', start);
        std::string_view part = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        auto value = engine::parse_int(part);
        // Signs are tested separately because a number such as "+1" could parse and still fall
        // within 0 to 255.
        if (part.empty() || part.size() > 3 || !value || *value < 0 || *value > 255 || part[0] == '+' ||
            part[0] == '-')
            return false;
        if (parts == 0 && *value != 127) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Short forms are refused: "127.1" passes each part check but ends with parts at 2.
    return parts == 4;
}

// Changes ASCII letters only, whatever the locale: 'H' is 72 and becomes 104, 'h'.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

}  // namespace

Shop::Shop(std::unique_ptr<AdPlugin> ad_plugin) : engine::Node(std::string(TARGET)) {
    // Replies keep arriving while a match is paused.
    set_pause_mode(PauseMode::ALWAYS);
    // TARKU_SHOP_URL stands before the user arguments, so "--shop-url=" still wins.
    std::vector<std::string> args = engine::CommandLine::args();
    // An empty variable counts as unset. A set one becomes an ordinary switch, so base_url_from
    // checks it by the same rules.
    if (const char* chosen = std::getenv(std::string(URL_VARIABLE).c_str()); chosen && *chosen)
        args.insert(args.begin(), std::string(URL_SWITCH) + chosen);
    api_url = base_url_from(args);
    ads = make_child<Ads>(std::move(ad_plugin));
    // can_watch_ad depends on the state of ads, so a change there is passed on as an account
    // change for listeners to ask again.
    ads->changed.connect(this, [this] { account_changed.emit(); });
}

Shop::~Shop() = default;

// Gives null for a node outside a tree, a tree without services, or a child of that name that is
// not a Shop.
Shop* Shop::of(const engine::Node* node) {
    if (!node || !node->tree() || !node->tree()->services()) return nullptr;
    return dynamic_cast<Shop*>(node->tree()->services()->find_child(TARGET, false));
}

bool Shop::is_acceptable_url(std::string_view url) {
    // Blanks and control characters would break the request line. Where char is signed, bytes from
    // 0x80 up are negative and are refused here too.
    if (std::any_of(url.begin(), url.end(), [](char c) { return c <= ' ' || c == 0x7f; })) return false;
    std::string scheme = lower(url.substr(0, std::min<size_t>(url.size(), 8)));
    if (scheme.rfind("https://", 0) == 0) return !host_of(url.substr(8)).empty();
    if (scheme.rfind("http://", 0) == 0) return is_loopback_host(host_of(url.substr(7)));
    return false;
}

// The last switch decides. A refused one puts API_URL back, even when an earlier one was accepted.
std::string Shop::base_url_from(const std::vector<std::string>& args) {
    std::string url(API_URL);
    for (const std::string& arg : args) {
        if (arg.rfind(URL_SWITCH, 0) != 0) continue;
        std::string value = arg.substr(URL_SWITCH.size());
        if (is_acceptable_url(value)) {
            url = value;
        } else {
            engine::log_warn(ShopText::fill(MSG_BAD_URL, std::string_view(value)));
            url = std::string(API_URL);
        }
    }
    return url;
}

int64_t Shop::now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Shifts a server time by the difference between the two clocks. If "agora" is 1000 while this
// machine reads 1060, the skew is 60 and an event at 1300 becomes 1360 here. A reply without
// "agora" is taken as having no skew.
int64_t Shop::local_time(const Json& reply, std::string_view key) {
    int64_t value = get_int(reply, key, 0, -MAX_TIME, MAX_TIME);
    const Json* agora = engine::find_member(reply, "agora");
    int64_t skew = agora ? now() - engine::as_int(*agora, now(), -MAX_TIME, MAX_TIME) : 0;
    return value + skew;
}

// --- start ---------------------------------------------------------------------------

void Shop::enter_tree() {
    // The saved record is read once; reading it again on a later entry would replace newer answers
    // from the server.
    if (_loaded) return;
    _loaded = true;
    _load_stored();
}

// Without a Net node saving is allowed; with one, its persist_settings decides. This covers the
// settings section and the token store alike.
bool Shop::_persisting() const {
    const Net* net = Net::of(this);
    return !net || net->persist_settings;
}

// Drops entries that are not strings or that the catalog does not know, keeping the order of the
// rest. Anything but an array gives an empty list.
std::vector<std::string> Shop::_known_items(const Json& list) const {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const Json& entry : list) {
        if (entry.is_string() && Catalog::is_item(entry.get_ref<const std::string&>()))
            out.push_back(entry.get<std::string>());
    }
    return out;
}

void Shop::_load_stored() {
    engine::ConfigFile file;
    SettingsFile::read(Net::settings_path(), file);  // what the file does not give stays at its default
    // Copying the section into a JSON object lets the getters used for replies also check and
    // clamp values from the file.
    Json section = Json::object();
    for (const std::string& key : file.section_keys(SECTION)) section[key] = file.get_value(SECTION, key);
    player_id = credential_of(section, "id");
    coins = get_int(section, "coins", 0, 0, MAX_COINS);
    // -1 means the count is not known yet, which _apply_account tells apart from a known 0.
    friends = get_int(section, "friends", -1, -1, MAX_COUNT);
    owned = _known_items(engine::get_array(section, "owned"));
    // Must come before _take_old_token, which overrides this value when the settings file still
    // holds a usable token.
    token = TokenStore::read();
    _take_old_token(file);
}

// Older builds kept the token in the settings file. It moves to the token
// store, and leaves the settings file only once the store holds it.
void Shop::_take_old_token(const engine::ConfigFile& file) {
    if (!file.has_section_key(SECTION, "token")) return;
    std::string old = credential_of(Json{{"token", file.get_value(SECTION, "token")}}, "token");
    // The old token is used in this run even when saving is off or the store cannot be written.
    if (!old.empty()) token = old;
    if (!_persisting()) return;
    if (!old.empty()) {
        std::string error = TokenStore::write(old);
        if (!error.empty()) {
            engine::log_error(error);
            // Returning here leaves the token in the settings file, so the next start can try the
            // move again.
            return;
        }
    }
    SettingsFile::update(Net::settings_path(), [](engine::ConfigFile& f) {
        f.erase_section_key(SECTION, "token");
        return std::string();
    });
}

void Shop::_persist() {
    if (!_persisting()) return;
    SettingsFile::update(Net::settings_path(), [this](engine::ConfigFile& f) {
        Json owned_list = Json::array();
        for (const std::string& id : owned) owned_list.push_back(id);
        std::string error;
        for (const auto& [key, value] : std::initializer_list<std::pair<std::string_view, Json>>{
                 {"id", player_id}, {"coins", coins}, {"owned", owned_list}, {"friends", friends}}) {
            // Once one key fails the rest are skipped, and the first error is the one returned.
            if (error.empty()) error = f.set_value(SECTION, key, value);
        }
        f.erase_section_key(SECTION, "token");
        return error;
    });
    std::string error = TokenStore::write(token);
    if (!error.empty()) engine::log_error(error);
}

void Shop::process(double) {
    // Replies reach their callbacks through this poll, so requests stay unanswered while process
    // is not running.
    _http.poll();
}

// --- the request wrapper ---------------------------------------------------------------

void Shop::_request(const std::string& method, const std::string& path, const Json& body, Done done) {
    engine::HttpRequest request;
    request.method = method;
    request.url = api_url + path;
    request.timeout_s = TIMEOUT;
    request.max_body = MAX_REPLY;
    request.headers.push_back("Content-Type: application/json");
    // A first registration has no id yet and goes out without the header. The id and the token
    // must belong to the same account, so they are set and cleared together.
    if (!player_id.empty()) request.headers.push_back("Authorization: Bearer " + player_id + "." + token);
    // A POST always carries a JSON object, "{}" when there is nothing to say; the body argument is
    // ignored for other methods.
    if (method == "POST") request.body = body.is_object() && !body.empty() ? engine::dump_json(body) : "{}";
    auto on_reply = [done](const engine::HttpResponse& response) {
        Json reply = Json::object();
        Json parsed;
        if (response.completed() && !response.body.empty() &&
            engine::parse_json_limited(response.body, MAX_REPLY, MAX_REPLY_DEPTH, parsed) &&
            parsed.is_object())
            reply = std::move(parsed);
        // Status 0 stands for no completed response, which _fail reports as a lost connection. A
        // body that does not parse to an object still arrives as an empty one, so callbacks can
        // look up members without checking.
        done(response.completed() ? response.status : 0, reply);
    };
    engine::HttpClient::Started started = _http.start(std::move(request), std::move(on_reply), this);
    // The callback may thus run inside the call, so callers set flags such as busy before calling;
    // set afterwards, the flag would stay on.
    if (!started) done(0, Json::object());
}

void Shop::_fail_text(std::string_view reason) {
    failed.emit(std::string(reason));
}

// Picks the most specific text: no connection for 0, then the server's own "erro", then a message
// with the status.
void Shop::_fail(int code, const Json& reply) {
    if (code == 0) return _fail_text(MSG_NO_CONNECTION);
    std::string erro = get_string(reply, "erro", "", MAX_TEXT);
    if (!erro.empty()) return _fail_text(erro);
    _fail_text(ShopText::fill(MSG_NO_ANSWER, int64_t(code)));
}

// --- account replies ---------------------------------------------------------------------

void Shop::_apply_account(const Json& reply) {
    // Balance, inventory, ads left, invite code and friends keep their cached values when the
    // reply omits them, while the bonus and invite flags fall back to false.
    if (engine::find_member(reply, "moedas")) coins = get_int(reply, "moedas", coins, 0, MAX_COINS);
    const Json* inventory = engine::find_member(reply, "inventario");
    if (inventory && inventory->is_array()) owned = _known_items(*inventory);
    bonus_ready = get_bool(reply, "bonus_disponivel", false);
    bonus_at = local_time(reply, "bonus_em");
    if (engine::find_member(reply, "anuncios_restantes"))
        ads_left = get_int(reply, "anuncios_restantes", ads_left, 0, MAX_COUNT);
    ads_at = local_time(reply, "anuncios_em");
    if (engine::find_member(reply, "codigo"))
        invite_code = get_string(reply, "codigo", invite_code, MAX_CODE);
    can_redeem_invite = get_bool(reply, "pode_usar_convite", false);
    int64_t n = engine::find_member(reply, "amigos")
                    ? get_int(reply, "amigos", std::max<int64_t>(friends, 0), 0, MAX_COUNT)
                    : std::max<int64_t>(friends, 0);
    int64_t before = friends;
    friends = n;
    // Only growth from a known count pays out: from 2 to 4 friends emits twice REFERRAL_COINS,
    // while from -1 to 4 emits nothing, since none of the four is known to be new.
    if (before >= 0 && n > before)
        earned.emit((n - before) * Catalog::REFERRAL_COINS, std::string(EARNED_REFERRAL));
    synced = true;
    // The look is checked against the new inventory before the signal, so listeners of
    // account_changed see both already in agreement.
    _persist();
    enforce_look();
    account_changed.emit();
}

void Shop::refresh() {
    _load_shop_list();
    if (player_id.empty())
        _register(nullptr);
    else
        _load_account();
}

void Shop::_load_shop_list() {
    // Set before the request, since a request that cannot start runs the callback, which clears
    // it, before _request returns.
    loading_shop = true;
    _request("GET", "/loja", Json::object(), [this](int code, const Json& reply) {
        loading_shop = false;
        const Json* list = engine::find_member(reply, "itens");
        // A failed answer keeps the previous items, yet still emits shop_changed because
        // loading_shop has changed.
        if (code != 200 || !list || !list->is_array()) {
            _fail(code, reply);
            shop_changed.emit();
            return;
        }
        items.clear();
        for (const Json& entry : *list) {
            if (!entry.is_object()) continue;
            const Json* id = engine::find_member(entry, "id");
            if (id && id->is_string() && Catalog::is_item(id->get_ref<const std::string&>()))
                items.push_back(entry);
        }
        rotates_at = local_time(reply, "troca_em");
        shop_changed.emit();
    });
}

// Remembers which id the request was sent with, as the account may be replaced before the reply
// comes.
void Shop::_load_account() {
    _request("GET", "/conta", Json::object(), [this, sent_id = player_id](int code, const Json& reply) {
        if (code == 401) {
            // A second refusal of the same old account must not forget the
            // new one that the first refusal already registered.
            if (player_id != sent_id && !player_id.empty()) return;
            // The server no longer knows this account: start a new one.
            player_id.clear();
            // With the id cleared too, _register sends its request without the refused credential.
            token.clear();
            owned.clear();
            _register(nullptr);
            return;
        }
        if (code != 200) return _fail(code, reply);
        _apply_account(reply);
    });
}

// One registration at a time: a later caller's follow-up waits for the one in
// flight and runs after it, or is dropped with it when it fails.
void Shop::_register(std::function<void()> then) {
    // A null follow-up only asks that a registration take place.
    if (then) _after_register.push_back(std::move(then));
    if (_registering) return;
    _registering = true;  // before the request: a request that cannot start completes at once
    _request("POST", "/registrar", Json::object(), [this](int code, const Json& reply) {
        _registering = false;
        // Taken out before the outcome is known: a failure drops them, and follow-ups added by a
        // callback below wait for the next registration.
        std::vector<std::function<void()>> follow_ups = std::exchange(_after_register, {});
        std::string id = credential_of(reply, "id");
        std::string new_token = credential_of(reply, "token");
        // A 200 without both a usable id and token is still a failure, and the current credential
        // stays untouched.
        if (code != 200 || id.empty() || new_token.empty()) return _fail(code, reply);
        player_id = id;
        token = new_token;
        // The count starts afresh, so friends of an earlier account are not compared with those of
        // the new one.
        friends = 0;
        // Runs after the id and token are set because it saves them; the follow-ups come last as
        // they send requests with them.
        _apply_account(reply);
        int64_t invited = get_int(reply, "ganhou_convite", 0, 0, MAX_COINS);
        if (invited > 0) earned.emit(invited, std::string(EARNED_INVITED));
        for (auto& follow_up : follow_ups) follow_up();
    });
}

// --- operations behind the busy guard ----------------------------------------------------

void Shop::_guarded(const std::string& path, const Json& body, std::function<void(const Json&)> on_ok) {
    // A call made while another is pending is dropped without a signal, so a double click cannot
    // buy twice.
    if (busy) return;
    busy = true;
    _request("POST", path, body, [this, on_ok = std::move(on_ok)](int code, const Json& reply) {
        // Cleared before any signal goes out, so a listener may start the next operation at once.
        busy = false;
        if (code != 200) return _fail(code, reply);
        _apply_account(reply);
        on_ok(reply);
    });
}

// A 200 may still carry a refusal: "sucesso" decides, and the account part of the reply has been
// applied either way.
void Shop::buy(const std::string& item_id) {
    _guarded("/comprar", Json{{"item", item_id}}, [this](const Json& reply) {
        if (get_bool(reply, "sucesso", false)) return;
        std::string erro = get_string(reply, "erro", "", MAX_TEXT);
        _fail_text(erro.empty() ? MSG_BUY_REFUSED : std::string_view(erro));
    });
}

// The balance is already updated by _apply_account; "ganhou" only tells listeners how much to
// announce.
void Shop::claim_bonus() {
    _guarded("/bonus", Json::object(), [this](const Json& reply) {
        if (get_bool(reply, "sucesso", false))
            earned.emit(get_int(reply, "ganhou", 0, 0, MAX_COINS), std::string(EARNED_BONUS));
        else
            _fail_text(get_string(reply, "erro", "", MAX_TEXT));
    });
}

void Shop::redeem_invite(const std::string& code) {
    _guarded("/convite", Json{{"codigo", code}}, [this](const Json& reply) {
        if (get_bool(reply, "sucesso", false))
            earned.emit(get_int(reply, "ganhou", 0, 0, MAX_COINS), std::string(EARNED_INVITED));
        else
            _fail_text(get_string(reply, "erro", "", MAX_TEXT));
    });
}

// --- matches -------------------------------------------------------------------------------

void Shop::report_match(bool won) {
    // Without an account the result waits for a registration, and is lost if that registration
    // fails.
    if (player_id.empty()) {
        _register([this, won] { _send_match(won); });
        return;
    }
    _send_match(won);
}

void Shop::_send_match(bool won) {
    // Does not use the busy guard, so a match result is sent even during a purchase. A failed
    // request is silent, with no failed signal.
    _request("POST", "/partida", Json{{"venceu", won}}, [this, won](int code, const Json& reply) {
        if (code != 200) return;
        _apply_account(reply);
        if (get_bool(reply, "sucesso", false))
            earned.emit(get_int(reply, "ganhou", 0, 0, MAX_COINS),
                        std::string(won ? EARNED_WIN : EARNED_MATCH));
    });
}

// --- rewarded videos -----------------------------------------------------------------------

int64_t Shop::ads_remaining() const {
    // Once the renewal time passes, the full allowance is assumed without asking the server. With
    // ads_left 0 and ads_at 1000, the result is 0 at 999 and ADS_PER_PERIOD at 1000.
    if (ads_at > 0 && now() >= ads_at) return Catalog::ADS_PER_PERIOD;
    return ads_left;
}

// synced requires an account reply in this run; the saved record alone does not enable videos.
bool Shop::can_watch_ad() const {
    return ads && ads->available && ads->loaded && synced && !watching_ad && ads_remaining() > 0;
}

void Shop::watch_ad() {
    if (!can_watch_ad()) return;
    watching_ad = true;
    account_changed.emit();
    // The video may end after this node is gone, so the callback holds a Ref and tests it rather
    // than using this.
    engine::Ref<Shop> self(this);
    ads->show_ad(player_id, [self](bool rewarded) {
        if (!self) return;
        self->watching_ad = false;
        if (!rewarded) {
            self->_fail_text(MSG_AD_UNWATCHED);
            self->account_changed.emit();
            return;
        }
        self->_claim_ad(AD_CLAIM_TRIES);
    });
}

void Shop::_claim_ad(int tries) {
    _request("POST", "/anuncio", Json::object(), [this, tries](int code, const Json& reply) {
        if (code != 200) return _fail(code, reply);
        if (get_bool(reply, "pendente", false) && tries > 1 && tree()) {
            // The network's verified callback has not reached the server yet.
            engine::Timer* wait = tree()->create_timer(AD_CLAIM_WAIT, true, true);
            wait->timeout.connect(this, [this, tries] { _claim_ad(tries - 1); });
            return;
        }
        _apply_account(reply);
        if (get_bool(reply, "sucesso", false))
            earned.emit(get_int(reply, "ganhou", 0, 0, MAX_COINS), std::string(EARNED_AD));
        else
            _fail_text(get_string(reply, "erro", "", MAX_TEXT));
    });
}

// --- ownership -------------------------------------------------------------------------------

std::string Shop::invite_link() const {
    // Empty until a reply has brought a code, so callers can tell there is nothing to share yet.
    return invite_code.empty() ? "" : api_url + "/convite/" + invite_code;
}

bool Shop::owns_item(std::string_view id) const {
    return std::find(owned.begin(), owned.end(), id) != owned.end();
}

// Looks that are not premium count as owned by everyone; only premium ones are searched for in the
// inventory.
bool Shop::owns(std::string_view key, const Json& value) const {
    return !Look::is_premium(key, value) || owns_item(Catalog::id_of(key, value));
}

// Returns a copy of the shop entry, which stays valid when the list is reloaded, or an empty
// object when the item is not on sale.
Shop::Json Shop::on_sale(std::string_view key, const Json& value) const {
    std::string id = Catalog::id_of(key, value);
    for (const Json& entry : items) {
        const Json* entry_id = engine::find_member(entry, "id");
        if (entry_id && entry_id->is_string() && entry_id->get_ref<const std::string&>() == id) return entry;
    }
    return Json::object();
}

void Shop::enforce_look() {
    Settings* settings = Settings::of(this);
    if (!settings) return;
    // Works on a cleaned copy, so the settings stay untouched unless some value has to be
    // replaced.
    Json look = Look::sanitize(settings->look);
    const Json defaults = Look::defaults();
    bool changed = false;
    for (auto& [key, value] : look.items()) {
        if (owns(key, value)) continue;
        const Json* fallback = engine::find_member(defaults, key);
        // Skipping a value that already equals its default keeps changed false; otherwise each
        // account reply would save the settings again.
        if (!fallback || *fallback == value) continue;
        value = *fallback;
        changed = true;
    }
    if (!changed) return;
    settings->look = look;
    settings->save();
}

}  // namespace tarku
