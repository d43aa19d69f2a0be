/*
 * Runs HTTP transfers on one worker thread and hands the results back through poll(). start()
 * checks the request, prepares a curl handle and queues it; the worker drives the handles with
 * curl's multi interface, and _finish() queues the response for poll() to pass to the callback.
 * _mutex guards the queues and the stop flag. _calls has no lock, so start(), cancel(),
 * progress(), poll() and the destructor belong on one thread.
 */
#include "engine/http/http_client.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/core/scene_tree.hpp"
#include "engine/net/endpoint_guard.hpp"

namespace engine {

// What one request needs while curl works on it. Shared by _calls and the worker; it must stay at
// one address because curl holds raw pointers to it and its error buffer.
struct HttpClient::Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    std::FILE* file = nullptr;
    std::string path;
    size_t max_body = 0;
    HttpResponse response;
    // Atomic because progress() reads these while the worker writes them; total stays -1 until
    // curl knows the size.
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> total{-1};
    bool over_limit = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first: it still refers to the header list and the error buffer.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(header_list);
        if (file) std::fclose(file);
    }
};

namespace {

std::once_flag curl_once;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return std::string(s.substr(a, b - a));
}

bool starts_with_ci(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

// Returning a count other than n makes curl end the transfer with a write error. With max_body
// 1000 and 900 bytes received, a block of 200 would make 1100, so it is refused whole and
// over_limit lets _finish() name the real cause. A max_body of 0 means no limit.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    size_t n = size * count;
    if (t->file) {
        if (t->max_body && size_t(t->received.load()) + n > t->max_body) {
            t->over_limit = true;
            return 0;
        }
        if (std::fwrite(data, 1, n, t->file) != n) return 0;
    } else {
        if (t->max_body && t->response.body.size() + n > t->max_body) {
            t->over_limit = true;
            return 0;
        }
        t->response.body.append(data, n);
    }
    t->received.fetch_add(int64_t(n));
    return n;
}

// curl calls this once per header line. Names are stored in lower case, a repeated header stays as
// separate entries, and lines without a colon, such as the blank last one, are skipped.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    // A new status line (after a redirect or an interim reply) starts over.
    if (line.starts_with("HTTP/")) {
        t->response.headers.clear();
        return n;
    }
    size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        t->response.headers.emplace_back(lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
    return n;
}

int on_progress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    if (dltotal > 0) t->total.store(int64_t(dltotal));
    return 0;
}

// The host part of `url` as curl reads it, or empty when it has none.
std::string host_of(const std::string& url) {
    std::string host;
    CURLU* parts = curl_url();
    char* found = nullptr;
    if (parts && curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_HOST, &found, 0) == CURLUE_OK) {
        host = found;
        curl_free(found);
    }
    curl_url_cleanup(parts);
    return host;
}

// Every connection curl makes, redirects and proxies included, passes the guard.
curl_socket_t open_guarded_socket(void*, curlsocktype, curl_sockaddr* address) {
    char ip[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (address->family == AF_INET)
        raw = &reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr;
    else if (address->family == AF_INET6)
        raw = &reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr;
    // raw is still null for any family but IPv4 and IPv6, so those are refused too. This tests the
    // resolved address, while start() tests the host as written in the URL.
    if (!raw || !inet_ntop(address->family, raw, ip, sizeof ip) || !EndpointGuard::allows(ip))
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype, address->protocol);
}

// A line break would add lines of its own to the request, and a NUL would cut the string at
// c_str().
bool has_line_break(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos;
}

}  // namespace

HttpClient::HttpClient() {
    // curl_global_init acts on the whole process, so it runs once however many clients exist.
    // _multi must be set before the worker starts using it.
    std::call_once(curl_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    _multi = curl_multi_init();
    _worker = std::thread([this] { _worker_main(); });
}

// The worker is woken and joined before anything is freed, because it uses _multi and the
// transfers. Calls still waiting are dropped without running their callbacks.
HttpClient::~HttpClient() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    _worker.join();
    _calls.clear();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

// Returns either an error, with nothing queued, or the id that cancel() and progress() take. When
// owner is given, done is skipped once that object is gone.
HttpClient::Started HttpClient::start(HttpRequest request, Callback done, const Object* owner) {
    Started out;
    const std::string& url = request.url;
    if (!starts_with_ci(url, "http://") && !starts_with_ci(url, "https://")) {
        out.error = "endereço não é http nem https: " + url;
        return out;
    }
    if (has_line_break(url) || has_line_break(request.method) || request.method.empty()) {
        out.error = "pedido HTTP inválido";
        return out;
    }
    for (const std::string& h : request.headers)
        if (has_line_break(h) || h.find(':') == std::string::npos) {
            out.error = "cabeçalho HTTP inválido";
            return out;
        }
    if (std::string host = host_of(url); !EndpointGuard::allows(host)) {
        out.error = "endereço recusado: " + host;
        return out;
    }
    auto t = std::make_shared<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) {
        out.error = "não deu para criar o pedido HTTP";
        return out;
    }
    if (!request.download_path.empty()) {
        // Opening empties any file already at this path, and a failed transfer removes it.
        t->file = std::fopen(request.download_path.c_str(), "wb");
        if (!t->file) {
            out.error = "não deu para gravar em " + request.download_path;
            return out;
        }
        t->path = request.download_path;
    }
    t->max_body = request.max_body;
    CURL* e = t->easy;
    bool https = starts_with_ci(url, "https://");
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that began with https may not be redirected down to http.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, open_guarded_socket);
    if (request.timeout_s > 0.0) {
        // For CURLOPT_TIMEOUT_MS 0 means no limit, so 0.0004 s, which truncates to 0 ms, is raised
        // to 1 ms.
        long ms = std::max(1L, long(request.timeout_s * 1000.0));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
    }
    std::string method = request.method;
    std::transform(method.begin(), method.end(), method.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    if (method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (method == "POST")
            curl_easy_setopt(e, CURLOPT_POST, 1L);
        else
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes; without it the
        // body would end at its first NUL. The copy is needed because request is gone when the
        // transfer runs.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    }
    // A server of our own never sends "100 Continue"; waiting for it costs a second.
    t->header_list = curl_slist_append(t->header_list, "Expect:");
    for (const std::string& h : request.headers)
        t->header_list = curl_slist_append(t->header_list, h.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->header_list);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());

    t->id = _next_id++;
    // The separate flag tells a call without an owner from one whose owner has gone: the weak_ptr
    // is expired in both cases.
    Call call{std::move(done), owner ? owner->life_token() : std::weak_ptr<void>(), owner != nullptr, t};
    _calls.emplace(t->id, std::move(call));
    {
        std::lock_guard lock(_mutex);
        _incoming.push_back(t);
    }
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    out.id = t->id;
    return out;
}

void HttpClient::cancel(uint64_t id) {
    // With the call erased, done will not run even if the response is already queued, since poll()
    // finds no entry for it. An unknown or completed id does nothing.
    if (!_calls.erase(id)) return;
    {
        std::lock_guard lock(_mutex);
        _cancelled.push_back(id);
    }
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

std::optional<HttpProgress> HttpClient::progress(uint64_t id) const {
    auto it = _calls.find(id);
    if (it == _calls.end()) return std::nullopt;
    return HttpProgress{it->second.transfer->received.load(), it->second.transfer->total.load()};
}

void HttpClient::attach(SceneTree& tree) {
    tree.process_frame.connect(this, [this] { poll(); });
}

void HttpClient::poll() {
    std::vector<std::pair<uint64_t, HttpResponse>> finished;
    {
        std::lock_guard lock(_mutex);
        // Swapping the queue out lets callbacks run without the lock, so they may call start() or
        // cancel().
        finished.swap(_finished);
    }
    std::weak_ptr<void> alive = life_token();
    for (auto& [id, response] : finished) {
        auto it = _calls.find(id);
        if (it == _calls.end()) continue;  // cancelled meanwhile
        // Moved out and erased first, so the callback can change _calls or destroy the client
        // while its own std::function stays alive here.
        Call call = std::move(it->second);
        _calls.erase(it);
        if (call.bound && call.owner.expired()) continue;
        call.done(response);
        if (alive.expired()) return;  // the callback destroyed this client
    }
}

// Runs on the worker. code is curl's result, not the HTTP one: a 404 reply arrives as CURLE_OK
// with status 404, while a failed transfer gets status 0, an error text and no body.
void HttpClient::_finish(const std::shared_ptr<Transfer>& t, int code) {
    HttpResponse r = std::move(t->response);
    r.result = code;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = int(status);
    } else {
        r.status = 0;
        r.error = t->over_limit ? "resposta grande demais"
                                : (t->error[0] ? t->error : curl_easy_strerror(CURLcode(code)));
        r.body.clear();
    }
    if (t->file) {
        // Buffered data may be written only in fclose, so a full disk can show up here after curl
        // reported success.
        bool flushed = std::fclose(t->file) == 0;
        t->file = nullptr;
        if (code == CURLE_OK && !flushed) {
            r.result = CURLE_WRITE_ERROR;
            r.status = 0;
            r.error = "não deu para gravar em " + t->path;
        }
        // Half a file must never pass for the whole one.
        if (r.result != CURLE_OK) {
            std::error_code ignored;
            std::filesystem::remove(t->path, ignored);
        }
    }
    std::lock_guard lock(_mutex);
    _finished.emplace_back(t->id, std::move(r));
}

// While this runs, other threads use the multi handle only for curl_multi_wakeup, which curl
// allows from any thread. by_handle leads from the handle in a curl message back to the transfer's
// id.
void HttpClient::_worker_main() {
    auto* multi = static_cast<CURLM*>(_multi);
    std::unordered_map<uint64_t, std::shared_ptr<Transfer>> active;
    std::unordered_map<CURL*, uint64_t> by_handle;
    // Takes a transfer off the multi handle before its easy handle can be freed. An id that is no
    // longer active is ignored, as when a cancel arrives after the transfer ended.
    auto drop = [&](uint64_t id, bool remove_file) {
        auto it = active.find(id);
        if (it == active.end()) return;
        curl_multi_remove_handle(multi, it->second->easy);
        by_handle.erase(it->second->easy);
        if (remove_file && it->second->file) {
            std::fclose(it->second->file);
            it->second->file = nullptr;
            std::error_code ignored;
            std::filesystem::remove(it->second->path, ignored);
        }
        active.erase(it);
    };
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> incoming;
        std::vector<uint64_t> cancelled;
        {
            std::lock_guard lock(_mutex);
            if (_stopping) break;
            incoming.swap(_incoming);
            cancelled.swap(_cancelled);
        }
        // New transfers are added before cancellations are handled, so one started and cancelled
        // between two passes is found and dropped; the other order would let it run on.
        for (auto& t : incoming) {
            active[t->id] = t;
            by_handle[t->easy] = t->id;
            curl_multi_add_handle(multi, t->easy);
        }
        for (uint64_t id : cancelled) {
            drop(id, true);
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto h = by_handle.find(msg->easy_handle);
            if (h == by_handle.end()) continue;
            uint64_t id = h->second;
            // Copied now, because msg is no longer valid once drop() removes the handle.
            int code = int(msg->data.result);
            std::shared_ptr<Transfer> t = active[id];
            _finish(t, code);
            drop(id, false);
        }
        // Sleeps until a socket is ready, a wake-up comes or a second passes; a wake-up sent since
        // the last poll makes it return at once.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // On shutdown, transfers still active are detached and their partial files removed.
    for (auto& [id, t] : active) {
        curl_multi_remove_handle(multi, t->easy);
        if (t->file) {
            std::fclose(t->file);
            t->file = nullptr;
            std::error_code ignored;
            std::filesystem::remove(t->path, ignored);
        }
    }
}

}  // namespace engine
