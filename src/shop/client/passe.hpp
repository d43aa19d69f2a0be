#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

namespace tarku {

class Shop;

// The season pass client: one per process, a child of the tree's services.
// It keeps the last pass state the shop server sent, answers the menu's and
// the pass page's questions about it and sends the four pass requests through
// the shop's request wrapper. Levels, XP, rewards and prices are the server's;
// nothing of the pass is stored on the device.
class Passe : public engine::Node {
public:
    using Json = nlohmann::ordered_json;

    static constexpr std::string_view TARGET = "Passe";
    static constexpr std::string_view MSG_NO_CONNECTION = "Sem conexão com o passe. Confira a internet.";
    static constexpr std::string_view MSG_NOT_THERE =
        "O Passe de Batalha ainda não chegou no servidor. Volte daqui a pouco!";
    static constexpr std::string_view MSG_NO_ANSWER = "O passe não respondeu (erro %d).";
    static constexpr std::string_view MSG_REFUSED = "Não deu certo.";

    Passe();
    ~Passe() override;

    // The pass service of the tree `node` is in, or null.
    static Passe* of(const engine::Node* node);

    // --- state -------------------------------------------------------------------------
    Json data = Json::object();
    bool busy = false;
    bool loading = false;
    bool _waiting_account = false;

    // --- queries (send nothing) ------------------------------------------------------------
    bool ready_now() const;
    int64_t level() const;
    int64_t xp() const;
    bool is_premium() const;
    int64_t claimable() const;
    int64_t local_time(std::string_view key) const;

    // --- requests ------------------------------------------------------------------------
    void refresh(bool create_account = true);
    void claim(int64_t level_number, const std::string& track);
    void claim_all();
    void buy_premium();
    // `row`: the local player's statistics row ("points", "kills", ...), or an empty record.
    void report_match(bool won, int mode, bool online, const Json& row);

    // Match reports waiting for an account.
    size_t pending_reports() const { return _pending_reports.size(); }

    // --- signals ---------------------------------------------------------------------------
    engine::Signal<> changed;
    engine::Signal<const std::string&> failed;
    engine::Signal<const Json&> match_xp;
    engine::Signal<const Json&> claimed;

    void enter_tree() override;

    // A 200 whose record holds "nivel": the only reply applied.
    static bool is_pass_reply(int code, const Json& reply);

private:
    Shop* _shop() const;
    bool _has_account() const;
    void _connect_shop();
    void _on_account_changed();
    void _on_shop_failed(const std::string& reason);
    void _load();
    void _apply(const Json& reply);
    void _post(const std::string& path, const Json& body);
    void _send_report(const Json& body);
    void _fail(int code, const Json& reply);

    bool _connected = false;
    // What waits for an account: at most one load, and every match report,
    // so no match's XP is lost while a registration is on its way.
    bool _pending_load = false;
    std::vector<Json> _pending_reports;
};

}  // namespace tarku
