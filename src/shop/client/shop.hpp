#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/http/http_client.hpp"
#include "engine/io/config_file.hpp"
#include "src/shop/client/ad_plugin.hpp"

namespace tarku {

class Ads;

// The game's only client of the shop server: one per process, a child of the
// tree's services, alive from start to exit in every mode. It caches what the
// server last answered about the player's account and this week's shop, sends
// every economy request (the season pass's too, through `_request`), turns
// the replies into signals for the pages and the match, keeps the account in
// section "shop" of "settings.cfg" and its token in TokenStore, and keeps the
// player's look within what the account owns. The server decides every rule;
// nothing here computes a balance. Nothing is sent until `refresh`.
class Shop : public engine::Node {
public:
    using Json = nlohmann::ordered_json;
    using Done = std::function<void(int code, const Json& reply)>;

    static constexpr std::string_view TARGET = "Shop";
    static constexpr int AD_CLAIM_TRIES = 6;
    static constexpr double AD_CLAIM_WAIT = 2.5;
    static constexpr double TIMEOUT = 8.0;
    static constexpr std::string_view API_URL = "https://loja.tarku.com.br/api";
    static constexpr std::string_view URL_SWITCH = "--shop-url=";
    static constexpr std::string_view URL_VARIABLE = "TARKU_SHOP_URL";
    static constexpr std::string_view SECTION = "shop";
    // Replies are small records; a body far larger than any of them is not one.
    static constexpr size_t MAX_REPLY = 1u << 20;
    static constexpr int MAX_REPLY_DEPTH = 16;
    static constexpr size_t MAX_ID = 128;

    static constexpr std::string_view MSG_NO_CONNECTION = "Sem conexão com a loja. Confira a internet.";
    static constexpr std::string_view MSG_NO_ANSWER = "A loja não respondeu (erro %d).";
    static constexpr std::string_view MSG_BUY_REFUSED = "Não deu para comprar.";
    static constexpr std::string_view MSG_AD_UNWATCHED = "Sem moedas: o vídeo não foi até o fim.";
    static constexpr std::string_view MSG_BAD_URL =
        "Endereço da loja recusado (use https, ou http só no próprio computador): %s";

    static constexpr std::string_view EARNED_BONUS = "Bônus diário";
    static constexpr std::string_view EARNED_WIN = "Vitória";
    static constexpr std::string_view EARNED_MATCH = "Partida";
    static constexpr std::string_view EARNED_AD = "Vídeo";
    static constexpr std::string_view EARNED_INVITED = "Convite de amigo";
    static constexpr std::string_view EARNED_REFERRAL = "Amigo convidado";

    // `ad_plugin`: the device's advertising plug-in, or null (no videos).
    explicit Shop(std::unique_ptr<AdPlugin> ad_plugin = nullptr);
    ~Shop() override;

    // The shop service of the tree `node` is in, or null.
    static Shop* of(const engine::Node* node);

    // The base address from the user arguments: the last "--shop-url=" that
    // is https, or http to this machine; `API_URL` otherwise.
    static std::string base_url_from(const std::vector<std::string>& args);
    // https anywhere, plain http only to a loopback address: the bearer
    // token must never cross a network in the clear.
    static bool is_acceptable_url(std::string_view url);

    // --- state, written only here --------------------------------------------------
    std::string api_url{API_URL};
    std::string player_id;
    std::string token;
    int64_t coins = 0;
    std::vector<std::string> owned;
    bool bonus_ready = false;
    int64_t bonus_at = 0;
    int64_t rotates_at = 0;
    std::vector<Json> items;
    bool synced = false;
    bool busy = false;
    bool loading_shop = false;
    int64_t ads_left = 0;
    int64_t ads_at = 0;
    bool watching_ad = false;
    std::string invite_code;
    int64_t friends = -1;
    bool can_redeem_invite = false;
    Ads* ads = nullptr;

    // --- operations ------------------------------------------------------------------
    void refresh();
    void buy(const std::string& item_id);
    void claim_bonus();
    void report_match(bool won);
    void watch_ad();
    void redeem_invite(const std::string& code);
    int64_t ads_remaining() const;
    bool can_watch_ad() const;
    std::string invite_link() const;
    bool owns(std::string_view key, const Json& value) const;
    bool owns_item(std::string_view id) const;
    Json on_sale(std::string_view key, const Json& value) const;
    void enforce_look();
    // One request to `api_url` + path; `done` runs once on the main thread
    // (at once, before this returns, when the request cannot start). The
    // reply is the body when it is a JSON object, else an empty record.
    void _request(const std::string& method, const std::string& path, const Json& body, Done done);
    void _apply_account(const Json& reply);

    // A registration is waiting for its reply.
    bool registering() const { return _registering; }
    // Requests sent and not yet answered.
    int requests_in_flight() const { return _http.in_flight(); }

    // --- signals ---------------------------------------------------------------------
    engine::Signal<> account_changed;
    engine::Signal<> shop_changed;
    engine::Signal<const std::string&> failed;
    engine::Signal<int64_t, const std::string&> earned;

    void enter_tree() override;
    void process(double delta) override;

    // Unix seconds now on this machine.
    static int64_t now();
    // `key` of a server reply moved onto the local clock by that reply's skew.
    static int64_t local_time(const Json& reply, std::string_view key);

private:
    void _load_stored();
    void _take_old_token(const engine::ConfigFile& file);
    void _persist();
    bool _persisting() const;
    void _fail(int code, const Json& reply);
    void _fail_text(std::string_view reason);
    void _load_shop_list();
    void _load_account();
    void _register(std::function<void()> then);
    void _guarded(const std::string& path, const Json& body, std::function<void(const Json&)> on_ok);
    void _send_match(bool won);
    void _claim_ad(int tries);
    std::vector<std::string> _known_items(const Json& list) const;

    engine::HttpClient _http;
    bool _loaded = false;
    bool _registering = false;
    // Follow-ups of callers that came while a registration was in flight.
    std::vector<std::function<void()>> _after_register;
};

}  // namespace tarku
