#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "src/shop/player_record.hpp"

namespace tarku {

// The shop server's whole economy in memory: every account, the weekly
// shop, invite codes, pending invite-link clicks and the ledger of verified
// video transactions, written whole to one JSON data file after every change.
// Every coin operation lives here with its checks and limits. A rule refusal
// is an operation result with "sucesso" false and changes nothing but the
// lazy day and window resets; it saves nothing.
//
// The data file is outside input: it is read field by field, and a file that
// exists but does not hold a store is never overwritten (see load_error).
class ShopStore {
public:
    using Record = nlohmann::ordered_json;

    // What the store takes from the world; each can be replaced in tests.
    struct Sources {
        // Unix time in whole seconds.
        std::function<int64_t()> clock;
        // Seeds of the seeded generators: the store's own (weekly roll, invite
        // codes) and every mission draw. By default from the clock.
        std::function<uint64_t()> seed;
        // Cryptographically secure bytes for account ids and tokens; nothing on failure.
        // Only tests replace it: production always reads the operating system's source.
        std::function<std::optional<std::string>(size_t)> secure_bytes;
    };

    struct Rotation {
        int64_t week = -1;
        std::vector<std::string> items;
        std::vector<std::string> previous;
    };
    struct Click {
        std::string code;
        int64_t at = 0;
    };

    static constexpr std::string_view FILE_NAME = "loja.json";
    // A data file beyond this is refused rather than read into memory.
    static constexpr size_t MAX_FILE_BYTES = size_t{1} << 30;
    static constexpr int MAX_FILE_DEPTH = 32;
    // Tables that grow with traffic are swept only from this size on.
    static constexpr size_t PRUNE_AT = 500;
    static constexpr size_t ACCOUNT_ID_BYTES = 8;
    static constexpr size_t TOKEN_BYTES = 24;

    // Loads the data file at `path`; an empty path gives a store that is never written.
    explicit ShopStore(std::string path, Sources sources = {});
    ShopStore(const ShopStore&) = delete;
    ShopStore& operator=(const ShopStore&) = delete;

    // Empty when the store is usable. Otherwise the ready-to-show reason the
    // file at the path could not be read as a store; such a store holds
    // nothing and never writes the file.
    const std::string& load_error() const { return _load_error; }
    const std::string& path() const { return _path; }

    int64_t now() const;
    // A seed for a fresh generator (the pass's mission draws).
    uint64_t fresh_seed() const;
    // Writes the data file; empty on success (and always with an empty path),
    // else the reason, after logging the failure.
    std::string save();
    // How many saves have failed so far: a caller that must not report a
    // change the file did not take compares it before and after.
    uint64_t failed_saves() const { return _failed_saves; }

    bool ensure_rotation();
    std::vector<std::string> shop_items();
    Record shop_json();

    // {"id", "token"} of a new account, plus "ganhou_convite" when an
    // invite-link click from `address` was honoured. An empty record when the
    // secure random source failed: no account is created then.
    Record register_account(std::string_view address);
    // The live record of the account, or null when the id or token does not match.
    PlayerRecord* auth(std::string_view id, std::string_view token);
    Record account_json(const PlayerRecord& player) const;
    Record buy(PlayerRecord& player, std::string_view item_id);
    Record claim_bonus(PlayerRecord& player);
    Record reward_match(PlayerRecord& player, bool won);
    Record watch_ad(PlayerRecord& player);
    bool ad_verified(std::string_view user_id, std::string_view transaction_id);
    bool invite_click(std::string_view code, std::string_view address);
    Record redeem_invite(PlayerRecord& player, std::string_view code);

    // Credits coins with the standard success result ("ganhou"), saving.
    Record credit(PlayerRecord& player, int64_t amount);
    // The account record with "sucesso" false and "erro".
    Record refusal(const PlayerRecord& player, std::string_view message) const;

    // The data file's text for the current contents.
    std::string file_text() const;
    // Replaces the whole contents with a store read from `text`; on failure
    // (empty: success) nothing changes.
    std::string load_text(std::string_view text);

    PlayerRecord* find_player(std::string_view id);
    size_t player_count() const { return _players.size(); }
    const Rotation& rotation() const { return _rotation; }
    const std::unordered_map<std::string, Click>& clicks() const { return _clicks; }
    const std::unordered_map<std::string, int64_t>& ssv() const { return _ssv; }
    // Owner of an invite code, or null.
    const PlayerRecord* code_owner(std::string_view code) const;

private:
    std::string _load_file();
    bool _is_current_shop(std::string_view item_id);
    std::optional<std::string> _secure_hex(size_t bytes);
    void _give_code(PlayerRecord& player);
    void _link_inviter(PlayerRecord& player, const PlayerRecord& inviter);
    void _settle_referral(PlayerRecord& player);
    PlayerRecord& _add_player(PlayerRecord record);
    template <class Table>
    void _prune(Table& table, int64_t lifetime);

    std::string _path;
    Sources _sources;
    std::string _load_error;
    uint64_t _failed_saves = 0;
    engine::Rng _rng;

    // Accounts stay where they are when others are added (auth hands out live
    // references) and are written in the order they were created.
    std::deque<PlayerRecord> _players;
    std::unordered_map<std::string, PlayerRecord*> _by_id;
    Rotation _rotation;
    std::unordered_map<std::string, std::string> _codes;
    std::unordered_map<std::string, Click> _clicks;
    std::unordered_map<std::string, int64_t> _ssv;
    // Top-level keys this store does not know, kept as they were found.
    Record _extra = Record::object();
};

}  // namespace tarku
