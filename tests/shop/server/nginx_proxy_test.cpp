// tarku-shop behind a real nginx, configured as deploy/nginx-tarku-shop.conf
// forwards "/api": the same replies as direct, and clients counted by the
// address nginx sets, never by one they send themselves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/atomic_file.hpp"
#include "tests/shop/server/shop_server_support.hpp"

namespace {

using namespace shop_test;

// nginx in the foreground with every path of its own inside one folder.
class Nginx {
public:
    // Writes the configuration and starts nginx, but returns before it listens; callers need
    // wait_ready before the first request. The write is checked with EXPECT because the ASSERT
    // macros return from the function, which a constructor does not allow.
    Nginx(const std::string& dir, int port, int upstream_port) : _port(port) {
        // create_directories also makes dir itself, which need not exist yet.
        for (const char* sub : {"body", "proxy", "fastcgi", "uwsgi", "scgi", "logs"})
            std::filesystem::create_directories(dir + "/" + sub);
        // With "daemon off" and "master_process off" the forked process is itself the serving
        // nginx, so _pid is the one to signal and wait for. proxy_pass names no path after the
        // port, so "/api/..." reaches the shop unchanged. The X-Real-IP line overwrites whatever
        // the client sent under that name.
        std::string conf = "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + dir +
                           "/nginx.pid;\nerror_log stderr error;\nevents { worker_connections 256; }\n"
                           "http {\n  access_log off;\n"
                           "  client_body_temp_path " + dir + "/body;\n  proxy_temp_path " + dir + "/proxy;\n"
                           "  fastcgi_temp_path " + dir + "/fastcgi;\n  uwsgi_temp_path " + dir + "/uwsgi;\n"
                           "  scgi_temp_path " + dir + "/scgi;\n"
                           "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n"
                           "    location /api/ {\n"
                           "      proxy_pass http://127.0.0.1:" + std::to_string(upstream_port) + ";\n"
                           "      proxy_http_version 1.1;\n"
                           "      proxy_set_header Host $host;\n"
                           "      proxy_set_header Connection \"\";\n"
                           "      proxy_set_header X-Real-IP $remote_addr;\n"
                           "      client_max_body_size 8k;\n"
                           "    }\n  }\n}\n";
        EXPECT_EQ(engine::write_file_atomic(dir + "/nginx.conf", conf), "");
        _pid = fork();
        // Only the child enters here. execlp looks nginx up in PATH and returns only on failure;
        // _exit then ends the child without running the exit handlers it copied from the test
        // process. The parent notices through wait_ready. The cast gives the argument list a
        // terminator of pointer type.
        if (_pid == 0) {
            std::string conf_path = dir + "/nginx.conf";
            execlp("nginx", "nginx", "-p", dir.c_str(), "-c", conf_path.c_str(), "-e", "stderr",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Nginx() {
        // A failed fork leaves -1, and kill with -1 would signal every process this user may
        // signal. Past this check, waitpid collects the child so that no zombie remains.
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
    // Tries a fresh connection up to 200 times with 25 ms between tries, so it gives up after
    // about five seconds.
    bool wait_ready() {
        for (int i = 0; i < 200; ++i) {
            RawClient probe(_port);
            if (probe.connected()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    int port() const { return _port; }

private:
    int _port;
    pid_t _pid = -1;
};

class NginxProxy : public ::testing::Test {
protected:
    void SetUp() override {
        // The shop comes first because the nginx configuration needs its port. A failed ASSERT in
        // SetUp keeps the test body from running.
        shop = std::make_unique<ShopProcess>(dir.file("loja.json"));
        ASSERT_TRUE(shop->wait_listening());
        nginx = std::make_unique<Nginx>(dir.path() + "/nginx", free_port(), shop->port());
        ASSERT_TRUE(nginx->wait_ready());
    }
    HttpReply via_proxy(const std::string& request, const std::string& from = "") {
        return exchange(nginx->port(), request, from);
    }

    // Members are destroyed in reverse order: nginx stops first, then the shop, and the folder
    // both use goes last.
    TempDir dir;
    std::unique_ptr<ShopProcess> shop;
    std::unique_ptr<Nginx> nginx;
};

TEST_F(NginxProxy, RepliesThroughTheProxyEqualDirectReplies) {
    Json account = shop->send(request_text("POST", "/registrar")).json();
    // Each request is sent twice, direct and then proxied, so it must not change what the second
    // reply says. A purchase that succeeded would lower the balance in between; the ones listed
    // here are refused.
    const std::vector<std::string> requests = {
        request_text("GET", "/api/loja"),
        request_text("GET", "/api/conta", "", {bearer(account)}),
        request_text("GET", "/api/conta"),
        request_text("GET", "/api/comprar", "", {bearer(account)}),
        request_text("POST", "/api/comprar", "{\"item\":\"nada:nada\"}", {bearer(account)}),
        request_text("POST", "/api/comprar", "{nope", {bearer(account)}),
        request_text("GET", "/api/anuncio/ssv?user_id=a&transaction_id=b"),
        request_text("GET", "/api/passe", "", {bearer(account)}),
    };
    for (const auto& request : requests) {
        HttpReply direct = shop->send(request);
        HttpReply proxied = via_proxy(request);
        EXPECT_EQ(proxied.status, direct.status) << request;
        EXPECT_EQ(without_clock(proxied.json()), without_clock(direct.json())) << request;
        // Two null values would compare equal above, so this makes sure there was a JSON body to
        // compare.
        EXPECT_FALSE(proxied.json().is_null()) << request;
    }
    HttpReply redirect = via_proxy(request_text("GET", "/api/convite/abc"));
    EXPECT_EQ(redirect.status, 302);
    EXPECT_EQ(redirect.headers["Location"], shop->send(request_text("GET", "/convite/abc")).headers["Location"]);
}

TEST_F(NginxProxy, ClientsAreCountedByTheAddressNginxSets) {
    // The shop starts anew for this test, so the count begins at zero. Ten registrations pass and
    // the eleventh gets 429. If the claimed addresses counted, each request would be the first of
    // its own client and none would be refused.
    for (int i = 1; i <= 11; ++i) {
        // Each request claims to come from elsewhere; only the real address counts.
        std::string spoof = "X-Real-IP: 10.0.0." + std::to_string(i);
        HttpReply reply = via_proxy(request_text("POST", "/api/registrar", "", {spoof}), "127.0.0.2");
        EXPECT_EQ(reply.status, i <= 10 ? 200 : 429) << i;
    }
    EXPECT_EQ(via_proxy(request_text("POST", "/api/registrar"), "127.0.0.3").status, 200);
    // Claiming the address of someone who still has room does not borrow it.
    EXPECT_EQ(via_proxy(request_text("POST", "/api/registrar", "", {"X-Real-IP: 127.0.0.3"}), "127.0.0.2").status, 429);
    // Directly from loopback the header is trusted (that is the proxy's own path).
    EXPECT_EQ(shop->send(request_text("POST", "/registrar", "", {"X-Real-IP: 127.0.0.9"}), "127.0.0.2").status, 200);
}

}  // namespace
