#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "src/shop/server/player_record.hpp"
#include "src/shop/server/store_journal.hpp"

namespace tarku {

// The shop server's whole economy in memory: every account, the weekly
// shop, invite codes, pending invite-link clicks and the ledger of verified
// video transactions, kept in one JSON data file. Alone, every change writes
// the whole file; the server instead groups the changes of the requests that
// arrive together and appends them to a journal next to the file (see
// begin_changes), which is folded into the data file at start-up, at a clean
// stop, and on a thread of its own whenever it grows past the file.
//
// How a fold stays safe at every step: the journal is first sealed (moved
// aside, so new groups start a fresh one), the new data file is written and
// synced under a temporary name, a fold mark with the new file's digest goes
// at the end of the sealed journal, and only then is the file renamed into
// place and the sealed journal removed. A start that finds a sealed journal
// reads its records over the data file unless the data file is the one its
// mark names, so a crash anywhere replays exactly what the data file lacks.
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
        // The journal is folded once it holds this much; 0: once it holds
        // as much as the data file itself, and at least DEFAULT_FOLD_BYTES.
        // Tests fold small journals.
        size_t fold_bytes = 0;
    };

    struct Rotation {
        int64_t week = -1;
        std::vector<std::string> items;
        std::vector<std::string> previous;
        bool operator==(const Rotation&) const = default;
    };
    struct Click {
        std::string code;
        int64_t at = 0;
        bool operator==(const Click&) const = default;
    };

    static constexpr std::string_view FILE_NAME = "loja.json";
    // A data file beyond this is refused rather than read into memory.
    static constexpr size_t MAX_FILE_BYTES = size_t{1} << 30;
    static constexpr int MAX_FILE_DEPTH = 32;
    // Tables that grow with traffic are swept only from this size on.
    static constexpr size_t PRUNE_AT = 500;
    static constexpr size_t ACCOUNT_ID_BYTES = 8;
    static constexpr size_t TOKEN_BYTES = 24;
    static constexpr std::string_view JOURNAL_SUFFIX = ".journal";
    // The journal that a fold is writing into the data file.
    static constexpr std::string_view SEALED_SUFFIX = ".journal.old";
    // Replaying the journal at start-up then never costs more than loading
    // the file twice.
    static constexpr size_t DEFAULT_FOLD_BYTES = size_t{1} << 20;

    // Loads the data file at `path`; an empty path gives a store that is never written.
    explicit ShopStore(std::string path);
    ShopStore(std::string path, Sources sources);
    // Waits for a fold in progress; writes nothing else.
    ~ShopStore();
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
    // else the reason, after logging the failure. Inside a group of changes
    // it only asks for the group's commit to write.
    std::string save();

    // A group of changes: from here until commit_changes(), every operation
    // remembers what it overwrites, and save() waits for the commit.
    void begin_changes();
    // A change of the open group asked to be saved: a reply built now may
    // report it, so it must wait for the commit.
    bool changes_pending() const { return _group && _group->save_wanted; }
    // Writes every change of the group at once, in the journal or in the
    // whole data file. Empty when they are on disk (or none asked to be
    // saved); otherwise the reason, after logging it and putting back
    // everything the group changed. Closes the group either way.
    std::string commit_changes();
    // Remembers the record as it is now, before a change of the open group.
    // Every operation does this for the records it changes; the season pass
    // does it for its player.
    void touch(PlayerRecord& player);
    // When the journal holds anything, writes the whole data file so the
    // data file alone holds everything (a clean stop).
    std::string fold_journal();
    // Takes in the outcome of a fold that ended on its thread and retries
    // the clean-up steps that failed before; never waits. Every frame.
    void check_fold();
    // Waits for a fold in progress, then check_fold().
    void finish_fold();
    bool folding() const { return _fold != nullptr; }
    const StoreJournal& journal() const { return _journal; }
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
    template <class Table, class Remember>
    void _prune(Table& table, int64_t lifetime, Remember remember);

    // What the open group overwrote, so its changes can be written, or undone.
    struct Before {
        // In order of first touch; no value: the account was made in the group.
        std::vector<std::pair<PlayerRecord*, std::optional<PlayerRecord>>> players;
        std::unordered_set<const PlayerRecord*> touched;
        std::optional<Rotation> rotation;
        std::unordered_map<std::string, std::optional<std::string>> codes;
        std::unordered_map<std::string, std::optional<Click>> clicks;
        std::unordered_map<std::string, std::optional<int64_t>> ssv;
        bool save_wanted = false;
    };
    template <class Value>
    static void _remember(std::unordered_map<std::string, std::optional<Value>>& before,
                          const std::unordered_map<std::string, Value>& table, const std::string& key);
    void _remember_code(const std::string& code);
    void _remember_click(const std::string& address);
    void _remember_ssv(const std::string& transaction);
    void _remember_rotation();
    // A copy of the contents for a fold's thread.
    struct Snapshot;
    struct FoldJob;
    static std::string _text_of(const std::deque<PlayerRecord>& players, const Rotation& rotation,
                                const std::unordered_map<std::string, std::string>& codes,
                                const std::unordered_map<std::string, Click>& clicks,
                                const std::unordered_map<std::string, int64_t>& ssv, const Record& extra);
    static void _run_fold(FoldJob& job, StoreJournal& sealed, const std::string& path);
    std::string _write_whole();
    bool _must_write_whole() const;
    void _start_fold();
    void _take_fold_outcome(FoldJob& job);
    void _retry_clean_up();
    std::string _read_journals();
    std::string _journal_record(const Before& before) const;
    void _undo(Before& before);
    std::string _replay_journal();
    void _apply_journal_record(std::string_view text);

    std::string _path;
    Sources _sources;
    std::string _load_error;
    uint64_t _failed_saves = 0;
    StoreJournal _journal;
    StoreJournal _sealed;
    std::unique_ptr<FoldJob> _fold;  // a fold running on its thread
    // Steps after a data file went into place that failed and are retried.
    bool _folder_sync_due = false;
    bool _sealed_removal_due = false;
    bool _clean_up_failing = false;
    int64_t _next_retry_ms = 0;  // monotonic; a fold that failed is tried again from then
    std::string _file_digest;        // of the data file as loaded, when a sealed journal lay beside it
    std::unique_ptr<Before> _group;  // open between begin_changes and commit_changes
    // Bytes of the data file as last read or written.
    size_t _file_bytes = 0;
    // What is in memory is not all in the files (a whole write failed, or the
    // journal went missing): the next save writes the whole data file.
    bool _whole_write_due = false;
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
