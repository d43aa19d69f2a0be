#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/node.hpp"
#include "engine/crypto/ec_public_key.hpp"

namespace engine {
class HttpClient;
}

namespace tarku {

// Checks the ad network's signed reward callbacks against its published
// public keys, which it downloads at start and then once a day. Runs as a
// child of the shop server so its download timer and HTTP client tick with
// the frames.
class AdVerifier : public engine::Node {
public:
    using Params = std::map<std::string, std::string>;

    static constexpr double REFRESH = 86400.0;
    static constexpr double RETRY_UNKNOWN = 300.0;
    static constexpr double FETCH_TIMEOUT = 15.0;
    // A key list is a few keys; anything near this is not one.
    static constexpr size_t MAX_KEY_LIST = 1u << 20;
    static constexpr int MAX_KEY_LIST_DEPTH = 8;
    // The signed "timestamp" (milliseconds) must be this fresh: bookings are
    // forgotten after a day, so an older callback could be booked twice.
    static constexpr int64_t MAX_AGE_S = 86400;
    static constexpr int64_t MAX_AHEAD_S = 300;
    static constexpr std::string_view SIGNATURE_MARK = "&signature=";
    static constexpr std::string_view DOWNLOAD_FAILED = "AdMob: não deu para baixar as chaves (%d/%d)";

    enum class Verdict { RETRY, INVALID, VALID };

    struct Answer {
        Verdict verdict = Verdict::INVALID;
        // Of a valid callback: what its signed part says.
        Params params;
        // False when the signed part is stale or from the future: nothing is booked then.
        bool fresh = false;
    };

    // `clock`: Unix seconds (the store's clock, so tests move both together).
    AdVerifier(std::string keys_url, std::function<int64_t()> clock);
    ~AdVerifier() override;

    Answer verify(std::string_view query);
    static Params parse_query(std::string_view query);
    void fetch_keys();
    int load_keys(std::string_view text);

    void process(double delta) override;

    size_t key_count() const { return _keys.size(); }
    bool download_in_flight() const { return _in_flight; }
    int downloads_started() const { return _downloads_started; }

private:
    bool _is_fresh(const Params& signed_params) const;
    static bool _only_key_after_signature(std::string_view after);

    std::string _keys_url;
    std::function<int64_t()> _clock;
    std::unique_ptr<engine::HttpClient> _http;
    std::unordered_map<std::string, engine::EcPublicKey> _keys;
    double _since_download = REFRESH;
    bool _in_flight = false;
    int _downloads_started = 0;
};

}  // namespace tarku
