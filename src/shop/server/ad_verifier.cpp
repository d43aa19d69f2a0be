/*
 * Checks signed callback queries against elliptic-curve public keys held in memory by key id.
 * process() drives the HTTP client and the download timer; fetch_keys() starts a download whose
 * answer goes to load_keys(), which replaces the key table. verify() picks the key, checks the
 * signature over the raw text before it, and only then reads parameters from that text. An unknown
 * key id yields RETRY and may start a download itself.
 */
#include "src/shop/server/ad_verifier.hpp"

#include <cmath>
#include <utility>

#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"
#include "engine/crypto/base64.hpp"
#include "engine/http/http_client.hpp"
#include "engine/io/json_util.hpp"
#include "src/shop/server/url_text.hpp"
#include "src/shop/shop_text.hpp"

namespace tarku {

namespace {

// The key's number as decimal text; a key list writes it as a JSON number.
std::string key_id_text(const engine::Json& entry) {
    const engine::Json* id = engine::find_member(entry, "keyId");
    // An entry without an id is filed under "0".
    if (id == nullptr) return "0";
    if (id->is_number_integer()) return std::to_string(engine::as_int(*id, 0));
    // A number stored as a real loses its fraction. The bounds of 9.2e18 lie just inside the
    // 64-bit range, so the cast below is defined.
    double real = engine::as_real(*id, 0.0, -9.2e18, 9.2e18);
    return std::to_string(static_cast<int64_t>(std::trunc(real)));
}

}  // namespace

AdVerifier::AdVerifier(std::string keys_url, std::function<int64_t()> clock)
    : _keys_url(std::move(keys_url)), _clock(std::move(clock)), _http(std::make_unique<engine::HttpClient>()) {
    set_name("AdVerifier");
}

// Defined here because the header only declares HttpClient, and unique_ptr needs the full type to
// delete it.
AdVerifier::~AdVerifier() = default;

void AdVerifier::process(double delta) {
    _http->poll();
    _since_download += delta;
    // The timer starts at REFRESH, so the first call already downloads the keys.
    if (_since_download >= REFRESH) fetch_keys();
}

void AdVerifier::fetch_keys() {
    if (_in_flight) return;
    _in_flight = true;
    // Reset at the start of the attempt, not on success: after a failure the next try waits for
    // REFRESH, or for verify() to meet an unknown key after RETRY_UNKNOWN.
    _since_download = 0.0;
    ++_downloads_started;
    engine::HttpRequest request;
    request.url = _keys_url;
    request.timeout_s = FETCH_TIMEOUT;
    request.max_body = MAX_KEY_LIST;
    auto started = _http->start(
        std::move(request),
        [this](const engine::HttpResponse& response) {
            _in_flight = false;
            if (!response.completed() || response.status != 200) {
                engine::log_warn(ShopText::fill(ShopText::fill(DOWNLOAD_FAILED, response.result), response.status));
                return;
            }
            load_keys(response.body);
        },
        this);
    // Without this a download that never started would block all later ones.
    if (!started) _in_flight = false;
}

// Builds the new table aside and swaps it in only if at least one key was read, so an unusable
// list leaves the old keys working. The return value counts entries read, so a repeated id counts
// twice though the table keeps its last key.
int AdVerifier::load_keys(std::string_view text) {
    engine::Json document;
    if (!engine::parse_json_limited(text, MAX_KEY_LIST, MAX_KEY_LIST_DEPTH, document) || !document.is_object())
        return 0;
    const engine::Json* list = engine::find_member(document, "keys");
    if (list == nullptr || !list->is_array()) return 0;
    std::unordered_map<std::string, engine::EcPublicKey> keys;
    int loaded = 0;
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        const engine::Json* pem = engine::find_member(entry, "pem");
        if (pem == nullptr || !pem->is_string()) continue;
        auto key = engine::EcPublicKey::from_pem(pem->get<std::string>());
        if (!key) continue;
        keys.insert_or_assign(key_id_text(entry), *key);
        ++loaded;
    }
    if (loaded > 0) _keys = std::move(keys);
    return loaded;
}

// Splits before decoding, so an encoded "&" or "=" stays part of its value. "a=1&&b" gives a = "1"
// and b = "", and a repeated name keeps its last value.
AdVerifier::Params AdVerifier::parse_query(std::string_view query) {
    Params params;
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (piece.empty()) continue;
        size_t equals = piece.find('=');
        std::string name = UrlText::percent_decode(piece.substr(0, equals));
        std::string value = equals == std::string_view::npos ? std::string() : UrlText::percent_decode(piece.substr(equals + 1));
        params.insert_or_assign(std::move(name), std::move(value));
    }
    return params;
}

bool AdVerifier::_only_key_after_signature(std::string_view after) {
    // `after` starts with the signature's value: the network appends only the key id.
    for (const auto& [name, value] : parse_query(std::string("signature=").append(after)))
        if (name != "signature" && name != "key_id") return false;
    return true;
}

// With now at 100000, timestamps from 13600 to 100300 seconds pass. A missing, unreadable or
// negative timestamp counts as not fresh.
bool AdVerifier::_is_fresh(const Params& signed_params) const {
    auto it = signed_params.find("timestamp");
    if (it == signed_params.end()) return false;
    auto millis = engine::parse_int(it->second);
    if (!millis || *millis < 0) return false;
    int64_t sent = *millis / 1000;
    int64_t now = _clock ? _clock() : 0;
    return sent >= now - MAX_AGE_S && sent <= now + MAX_AHEAD_S;
}

AdVerifier::Answer AdVerifier::verify(std::string_view query) {
    Answer answer;
    size_t mark = query.find(SIGNATURE_MARK);
    if (mark == std::string_view::npos) return answer;
    // Kept exactly as received: the signature covers these bytes, and decoding them first would
    // make the check fail.
    std::string_view message = query.substr(0, mark);
    if (!_only_key_after_signature(query.substr(mark + SIGNATURE_MARK.size()))) return answer;

    Params all = parse_query(query);
    auto key = _keys.find(all["key_id"]);
    if (key == _keys.end()) {
        // The key may be newer than the last download. The wait keeps a run of unknown ids from
        // starting more than one download per 300 seconds.
        if (_since_download >= RETRY_UNKNOWN) fetch_keys();
        answer.verdict = Verdict::RETRY;
        return answer;
    }

    std::string signature = all["signature"];
    // Turns the URL-safe base64 alphabet into the standard one and restores the padding: 94
    // characters get two "=" to reach 96.
    for (char& c : signature) {
        if (c == '-') c = '+';
        if (c == '_') c = '/';
    }
    while (signature.size() % 4 != 0) signature += '=';
    auto der = engine::Base64::decode(signature);
    if (!der || der->empty()) return answer;
    if (!key->second.verify_sha256(message, *der)) return answer;

    // Only what the signature covers names the account and the transaction.
    answer.params = parse_query(message);
    answer.fresh = _is_fresh(answer.params);
    // A correctly signed but stale callback is also VALID, so callers must check `fresh` as well.
    answer.verdict = Verdict::VALID;
    return answer;
}

}  // namespace tarku
