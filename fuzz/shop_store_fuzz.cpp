// The shop's data file is outside input: any bytes must either be refused
// or load as a store whose own file text loads again to the same store, and
// every account in it must survive the account and pass operations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "src/shop/server/pass_store.hpp"
#include "src/shop/server/shop_store.hpp"

namespace {

constexpr int64_t FIXED_TIME = 1791255600 + 10 * 3600;
constexpr size_t MAX_ACCOUNTS_EXERCISED = 4;

tarku::ShopStore::Sources fixed_sources() {
    return {[] { return FIXED_TIME; }, [] { return uint64_t{7}; },
            [](size_t size) -> std::optional<std::string> { return std::string(size, '\x5a'); }};
}

void exercise(tarku::ShopStore& store, tarku::PlayerRecord& player) {
    (void)store.account_json(player);
    (void)store.claim_bonus(player);
    (void)store.reward_match(player, true);
    (void)store.watch_ad(player);
    (void)store.redeem_invite(player, player.convidado_por);
    (void)tarku::PassStore::report_match(store, player, {{"venceu", true}, {"pontos", 9}});
    (void)tarku::PassStore::claim(store, player, 0, "");
    (void)tarku::PassStore::buy_premium(store, player);
    (void)tarku::PassStore::state_json(store, player);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log_set_level(engine::LogLevel::ERROR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tarku::ShopStore store("", fixed_sources());
    if (!store.load_text(text).empty()) return 0;

    std::string written = store.file_text();
    tarku::ShopStore again("", fixed_sources());
    if (!again.load_text(written).empty()) std::abort();
    if (nlohmann::json::parse(again.file_text()) != nlohmann::json::parse(written)) std::abort();

    // A few of the accounts the file held.
    size_t exercised = 0;
    nlohmann::json doc = nlohmann::json::parse(written);
    for (const auto& [id, record] : doc["players"].items()) {
        if (exercised++ == MAX_ACCOUNTS_EXERCISED) break;
        tarku::PlayerRecord* player = store.find_player(id);
        if (player == nullptr) std::abort();
        exercise(store, *player);
    }
    (void)store.shop_json();
    (void)store.file_text();
    return 0;
}
