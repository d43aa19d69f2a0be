// The shop and pass pages against the real shop server on loopback, from a
// data file written at run time for the current week and season.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/rng.hpp"
#include "engine/crypto/sha256.hpp"
#include "engine/http/tcp_listener.hpp"
#include "src/player/look.hpp"
#include "src/shop/pass_catalog.hpp"
#include "src/ui/pass_panel.hpp"
#include "src/ui/shop_panel.hpp"
#include "tests/ui/page_fixture.hpp"
#include "tests/support/socket_wait.hpp"

namespace tarku::testing {
namespace {

constexpr const char* ID = "0123456789abcdef";
// The client holds this plain token while write_data stores its SHA-256 hash, so both sides have
// to come from this one constant.
constexpr const char* TOKEN = "00112233445566778899aabbccddeeff0011223344556677";
constexpr int64_t COINS = 5000;

// Makes a full TCP connection to loopback and drops it again. A socket that can't be created
// counts as no answer, so a caller that polls simply tries again.
bool port_answers(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Starts the real shop server as a child process for each test and points the fixture's services
// at it. The order matters: the data file is written before the server starts, and the port
// answers before the client does.
class PagesServerTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        _data = fs::temp_directory_path() / ("tarku_pages_loja_" + std::to_string(::getpid()) + ".json");
        write_data();
        // Listening on port 0 makes the system pick a free port. The probe is closed again so that
        // the server can bind the number it was given.
        engine::TcpListener probe;
        probe.listen(0, "127.0.0.1");
        _port = probe.local_port();
        probe.close();
        // The child replaces itself with the server. If that fails it leaves through _exit, which
        // skips the exit handlers and the buffered output inherited from the test process.
        _pid = ::fork();
        if (_pid == 0) {
            std::string port = std::to_string(_port);
            // Nothing outside this machine is ever asked: both addresses are closed loopback ports.
            ::setenv("TARKU_KEYS_URL", "http://127.0.0.1:9/chaves", 1);
            ::setenv("TARKU_SITE_URL", "http://127.0.0.1:9/", 1);
            ::execl(TARKU_SHOP_BINARY, TARKU_SHOP_BINARY, "--port", port.c_str(), "--data", _data.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        test_support::wait_until([&] { return port_answers(_port); }, {}, test_support::SOCKET_WAIT_MS, 20);
        // The wait's own result is dropped, so the port is tried once more here. A failure ends
        // SetUp before the client starts, and TearDown still stops the child.
        ASSERT_TRUE(port_answers(_port));
        // start puts the closed port's address in front of these arguments, so the list holds two
        // shop addresses and the tests rely on the later one being used.
        start(nullptr, {"--shop-url=http://127.0.0.1:" + std::to_string(_port)});
        // Set after start, which creates the Shop, and equal to the account in the data file.
        shop->player_id = ID;
        shop->token = TOKEN;
    }
    void TearDown() override {
        // The check matters: _pid is -1 when nothing was forked, and kill with -1 would signal
        // every process the user may signal. Waiting for the child reaps it and makes sure it has
        // ended before its data file is removed.
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
        }
        fs::remove(_data);
        PageFixture::TearDown();
    }
    // One account with coins and some pass XP; this week's shop as the server would roll it.
    void write_data() {
        int64_t now = Shop::now();
        // Seeded from the clock, so the items differ between runs. They are kept in _week_items
        // and the tests compare against those, not against fixed names.
        engine::Rng rng{static_cast<uint64_t>(now)};
        _week_items = Catalog::roll(rng);
        Json pass{{"temporada", PassCatalog::season_of(now)},
                  {"xp", 3 * PassCatalog::LEVEL_XP},
                  {"premium", false},
                  {"pegos", Json{{"gratis", Json::array()}, {"premium", Json::array()}}}};
        Json player{{"token", engine::Sha256::to_hex(engine::Sha256::digest(TOKEN))},
                    {"moedas", COINS},
                    {"inventario", Json::array()},
                    {"criado", now - 3600},
                    {"codigo", "ABC234"},
                    {"passe", pass}};
        Json doc{{"players", Json{{ID, player}}},
                 {"rotation", Json{{"week", Catalog::week_of(now)}, {"items", _week_items}, {"previous", Json::array()}}}};
        std::ofstream(_data) << doc.dump();
    }

    std::vector<std::string> _week_items;
    fs::path _data;
    int _port = 0;
    pid_t _pid = -1;
};

TEST_F(PagesServerTest, PurchaseToastsEquipsAndCountsThePill) {
    auto* panel = tree->root()->make_child<ShopPanel>();
    int cheers = 0;
    panel->cheer.connect([&] { ++cheers; });
    panel->focus();
    // Waits for the account, the item list and the cards built from them, since the checks below
    // read all three.
    ASSERT_TRUE(pump([&] { return shop->synced && !shop->loading_shop && !panel->cards().empty(); }));
    ASSERT_EQ(panel->cards().size(), _week_items.size());
    EXPECT_EQ(panel->status_label()->text(), "");
    std::string id = _week_items.front();
    // A copy, because the purchase updates the panel's cards while this record is still needed for
    // the checks after it.
    const Json item = panel->cards().at(id).item;
    int64_t price = item["preco"].get<int64_t>();
    // A price above the balance would make the purchase fail for a reason this test is not about.
    ASSERT_LE(price, COINS);
    EXPECT_EQ(panel->cards().at(id).button->text(), UiTheme::thousands(price));

    panel->press_buy(id);
    EXPECT_EQ(panel->cards().at(id).button->text(), "Confirmar?");
    // The first press merely asks for confirmation; this second one buys. The toast appears once
    // the server has replied, hence the wait.
    panel->press_buy(id);
    ASSERT_TRUE(pump([&] { return panel->toast_label()->text().find("é seu!") != std::string::npos; }));
    EXPECT_EQ(panel->toast_label()->text(), item["nome"].get<std::string>() + " é seu! Equipado no vestiário.");
    EXPECT_TRUE(shop->owns_item(id));
    EXPECT_EQ(shop->coins, COINS - price);
    EXPECT_EQ(settings->look[item["campo"].get<std::string>()], item["valor"]);
    EXPECT_EQ(panel->cards().at(id).button->text(), "Equipado");
    EXPECT_GE(cheers, 1);
    // 45 frames are 0.75 s, time for the coin display to count down. shop->coins holds the new
    // balance before that.
    frames(45);
    EXPECT_EQ(panel->coins_label()->text(), UiTheme::thousands(COINS - price));
}

TEST_F(PagesServerTest, PassClaimFromAReadyCell) {
    auto* panel = tree->root()->make_child<PassPanel>();
    panel->focus();
    ASSERT_TRUE(pump([&] { return passe->ready_now() && !passe->loading && !passe->busy; }));
    ASSERT_EQ(passe->level(), 3);
    int64_t before = passe->claimable();
    ASSERT_GT(before, 0);
    // The first free reward the season gives at or below level 3.
    int64_t season = PassCatalog::season_of(Shop::now());
    Json reward;
    for (const Json& r : PassCatalog::track(season, PassCatalog::FREE))
        if (r["nivel"].get<int64_t>() <= 3) {
            reward = PassCatalog::describe(r);
            break;
        }
    // reward stays null when no free reward lies at or below level 3, and the lookups below would
    // then have nothing to work on.
    ASSERT_FALSE(reward.is_null());
    int64_t coins_before = shop->coins;
    panel->_on_cell(std::string(PassCatalog::FREE), reward["nivel"]);
    // Fewer claimable rewards show that the claim went through, and a cleared busy flag that the
    // exchange is over. The two frames after it let the page catch up.
    ASSERT_TRUE(pump([&] { return passe->claimable() < before && !passe->busy; }));
    frames(2);
    // The season decides whether the reward is coins or an item, so both outcomes are covered:
    // coins raise the balance, an item is named in the toast.
    if (reward.contains("moedas")) {
        EXPECT_EQ(panel->control("Toast") ? dynamic_cast<engine::Label*>(panel->control("Toast"))->text() : "",
                  "+" + UiTheme::thousands(reward["moedas"].get<int64_t>()) + " moedas");
        EXPECT_EQ(shop->coins, coins_before + reward["moedas"].get<int64_t>());
    } else {
        EXPECT_EQ(dynamic_cast<engine::Label*>(panel->control("Toast"))->text(),
                  reward["nome"].get<std::string>() + " é seu!");
    }
    // Cells are named by track and level, so a reward at level 2 is looked up under the track's
    // name followed by _2.
    auto* cell = panel->control(std::string(PassCatalog::FREE) + "_" + std::to_string(reward["nivel"].get<int64_t>()));
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->modulate().a, 0.55f) << "claimed";
}

}  // namespace
}  // namespace tarku::testing
