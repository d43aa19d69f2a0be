// The shop server handles every request, save included, on one thread, so
// the cost of one coin operation on a full store and the cost of rewriting
// the whole data file bound how many players one server can carry.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/rng.hpp"
#include "engine/io/atomic_file.hpp"
#include "src/shop/server/shop_store.hpp"

using tarku::PlayerRecord;
using tarku::ShopStore;

namespace {

constexpr int64_t START_TIME = 1791255600 + 10 * 3600;
constexpr size_t BIG_STORE = 100'000;

// A clock that moves one second per operation, so the per-day and per-gap
// limits keep opening again across a store of 100,000 accounts.
int64_t g_clock = START_TIME;

ShopStore::Sources bench_sources() {
    static engine::Rng bytes(99);
    return {[] { return g_clock; }, [] { return uint64_t{42}; },
            [](size_t size) -> std::optional<std::string> {
                std::string out(size, '\0');
                for (char& c : out) c = static_cast<char>(bytes.next_u32());
                return out;
            }};
}

struct BigStore {
    std::unique_ptr<ShopStore> store;
    std::vector<PlayerRecord*> players;
};

// Built on an empty path: the operations are measured without the file.
std::unique_ptr<ShopStore> memory_store(size_t accounts, std::vector<PlayerRecord*>* players = nullptr) {
    auto store = std::make_unique<ShopStore>("", bench_sources());
    for (size_t i = 0; i < accounts; ++i) {
        std::string id = store->register_account("")["id"].get<std::string>();
        PlayerRecord* player = store->find_player(id);
        player->moedas = 1'000'000;
        player->inventario = {"face:piscadinha", "neck:medalha"};
        if (players != nullptr) players->push_back(player);
    }
    return store;
}

BigStore& big_store() {
    static BigStore big = [] {
        BigStore b;
        b.store = memory_store(BIG_STORE, &b.players);
        b.store->ensure_rotation();
        return b;
    }();
    return big;
}

template <class Operation>
void run_on_accounts(benchmark::State& state, Operation operation) {
    BigStore& big = big_store();
    size_t next = 0;
    int64_t refused = 0;
    for (auto _ : state) {
        g_clock += 1;
        PlayerRecord& player = *big.players[next];
        next = (next + 1) % big.players.size();
        auto result = operation(*big.store, player);
        if (!result["sucesso"].template get<bool>()) ++refused;
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["refused_share"] = static_cast<double>(refused) / static_cast<double>(state.iterations());
}

void BM_Buy(benchmark::State& state) {
    size_t pick = 0;
    run_on_accounts(state, [&pick](ShopStore& store, PlayerRecord& player) {
        const std::vector<std::string>& shop = store.rotation().items;
        return store.buy(player, shop[pick++ % shop.size()]);
    });
}

void BM_ClaimBonus(benchmark::State& state) {
    run_on_accounts(state, [](ShopStore& store, PlayerRecord& player) { return store.claim_bonus(player); });
}

void BM_RewardMatch(benchmark::State& state) {
    run_on_accounts(state,
                    [](ShopStore& store, PlayerRecord& player) { return store.reward_match(player, true); });
}

std::string bench_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarku-shop-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return "";
    return pattern;
}

// A data file of `accounts` accounts on disk, and a store opened on it.
struct FileStore {
    std::string folder;
    std::unique_ptr<ShopStore> store;
    ~FileStore() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

std::unique_ptr<FileStore> file_store(size_t accounts) {
    auto made = std::make_unique<FileStore>();
    made->folder = bench_folder();
    std::string path = made->folder + "/loja.json";
    if (!engine::write_file_atomic(path, memory_store(accounts)->file_text()).empty()) return nullptr;
    made->store = std::make_unique<ShopStore>(path, bench_sources());
    return made;
}

void BM_Save(benchmark::State& state) {
    auto files = file_store(static_cast<size_t>(state.range(0)));
    if (!files || !files->store->load_error().empty()) {
        state.SkipWithError("no data file");
        return;
    }
    for (auto _ : state) {
        if (!files->store->save().empty()) state.SkipWithError("save failed");
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(files->store->path()));
}

// What the server writes for one frame's requests: 64 changed accounts as
// one journal record, synced, with the start of the fold it begins whenever
// the journal outgrows the data file counted in the average (the fold itself
// writes on its own thread).
void BM_CommitGroup(benchmark::State& state) {
    constexpr size_t GROUP = 64;
    auto files = file_store(static_cast<size_t>(state.range(0)));
    if (!files || !files->store->load_error().empty()) {
        state.SkipWithError("no data file");
        return;
    }
    ShopStore& store = *files->store;
    std::vector<PlayerRecord*> players;
    nlohmann::json doc = nlohmann::json::parse(store.file_text());
    for (const auto& [id, record] : doc["players"].items()) players.push_back(store.find_player(id));
    size_t next = 0;
    for (auto _ : state) {
        store.begin_changes();
        for (size_t i = 0; i < GROUP; ++i) {
            PlayerRecord& player = *players[next];
            next = (next + 1) % players.size();
            store.touch(player);
            player.moedas += 1;
            store.save();
        }
        if (!store.commit_changes().empty()) state.SkipWithError("commit failed");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(GROUP));
}

// What a fold costs the request path: the commit that seals the journal and
// copies the contents for the fold's thread. The thread's work (the text,
// its digest, the write and the rename) is not timed.
void BM_CommitStartingAFold(benchmark::State& state) {
    auto files = file_store(static_cast<size_t>(state.range(0)));
    if (!files || !files->store->load_error().empty()) {
        state.SkipWithError("no data file");
        return;
    }
    ShopStore::Sources sources = bench_sources();
    sources.fold_bytes = 1;
    ShopStore store(files->store->path(), sources);
    files->store.reset();
    nlohmann::json doc = nlohmann::json::parse(store.file_text());
    PlayerRecord& player = *store.find_player(doc["players"].begin().key());
    for (auto _ : state) {
        store.begin_changes();
        store.touch(player);
        player.moedas += 1;
        store.save();
        if (!store.commit_changes().empty() || !store.folding()) state.SkipWithError("no fold started");
        state.PauseTiming();
        store.finish_fold();
        state.ResumeTiming();
    }
}

void BM_Load(benchmark::State& state) {
    auto files = file_store(static_cast<size_t>(state.range(0)));
    if (!files) {
        state.SkipWithError("no data file");
        return;
    }
    for (auto _ : state) {
        ShopStore loaded(files->store->path(), bench_sources());
        benchmark::DoNotOptimize(loaded.player_count());
    }
}

}  // namespace

BENCHMARK(BM_Buy);
BENCHMARK(BM_ClaimBonus);
BENCHMARK(BM_RewardMatch);
BENCHMARK(BM_Save)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitGroup)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitStartingAFold)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
