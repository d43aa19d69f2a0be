// Requests are outside input: any bytes must parse to one of the four
// outcomes without reading past the buffer, a complete request must respect
// the size limit and its own "content-length", and handling it must answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "src/shop/server/http_request_parser.hpp"
#include "src/shop/server/shop_server.hpp"

namespace {

tarku::ShopServer& server() {
    static std::unique_ptr<tarku::ShopServer> instance = [] {
        engine::log_set_level(engine::LogLevel::ERROR);
        tarku::ShopServer::Settings settings;
        settings.keys_url = "http://127.0.0.1:9/chaves.json";
        settings.sources.clock = [] { return int64_t{1791255600 + 13 * 3600}; };
        auto made = std::make_unique<tarku::ShopServer>(settings);
        if (!made->start(0, "").empty()) std::abort();  // an empty path: a store that is never written
        return made;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Parser = tarku::HttpRequestParser;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto result = Parser::parse(bytes);
    if (result.outcome != Parser::Outcome::COMPLETE) return 0;
    const auto& request = result.request;
    if (request.body.size() > Parser::MAX_REQUEST) std::abort();
    auto length = request.headers.find("content-length");
    // The parser lets only plain decimal lengths through.
    size_t announced = length == request.headers.end() ? 0 : size_t(std::stoull(length->second));
    if (request.body.size() != announced) std::abort();
    auto [status, reply] = server().handle(request.method, request.path, request.headers, request.body, "127.0.0.1",
                                           request.query);
    if (status < 200 || status > 599 || !reply.is_object()) std::abort();
    return 0;
}
