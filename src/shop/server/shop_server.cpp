/*
 * Answers the shop's HTTP requests on sockets that the main loop polls. A connection goes from
 * _accept() to _poll(), which reads and parses; _answer() and _route() then pick the store
 * operation, and _send() writes one reply and closes. The requests of one polling pass share a
 * group of store changes: replies made while changes are pending wait for the commit, and become
 * 503 if it fails. process() runs once a frame over all connections, serve() sleeps between frames
 * and handles the sockets that woke it. Both do nothing until start() has succeeded.
 */
#include "src/shop/server/shop_server.hpp"

#include <chrono>

#include "engine/core/log.hpp"
#include "engine/http/socket_waiter.hpp"
#include "engine/http/tcp_listener.hpp"
#include "engine/http/tcp_stream.hpp"
#include "engine/io/json_util.hpp"
#include "engine/net/endpoint_guard.hpp"
#include "src/shop/server/ad_verifier.hpp"
#include "src/shop/server/http_request_parser.hpp"
#include "src/shop/server/pass_store.hpp"
#include "src/shop/server/player_record.hpp"
#include "src/shop/server/url_text.hpp"
#include "src/shop/shop_text.hpp"

namespace tarku {

namespace {

constexpr std::string_view LISTEN_FAILED = "Loja: não deu para ouvir na porta %d (erro %d)";
constexpr std::string_view LISTENING = "Loja ouvindo em %s:%d (dados em %s)";
constexpr std::string_view BAD_KEYS_URL = "Loja: o endereço das chaves do AdMob precisa ser https: %s";
constexpr std::string_view TOO_LARGE = "Pedido grande demais.";
constexpr std::string_view BAD_REQUEST = "Pedido inválido.";
constexpr std::string_view NO_ACCOUNT = "Conta inválida.";
constexpr std::string_view NO_ROUTE = "Rota não existe.";
constexpr std::string_view TOO_MANY_ACCOUNTS = "Muitas contas criadas. Tente mais tarde.";
constexpr std::string_view BAD_SIGNATURE = "Assinatura inválida.";
constexpr std::string_view UNKNOWN_KEY = "Chave do AdMob ainda desconhecida.";
constexpr std::string_view NOT_SAVED = "A loja não conseguiu salvar agora. Tente de novo.";
constexpr std::string_view NO_NEW_ACCOUNT = "A loja não conseguiu criar a conta agora. Tente de novo.";
constexpr std::string_view API_PREFIX = "/api";
constexpr std::string_view INVITE_PREFIX = "/convite/";
constexpr std::string_view BEARER = "Bearer ";
// In the seconds of the store's clock; _register() divides by it to number the hours.
constexpr int64_t HOUR = 3600;
// Limit for the "item" and "codigo" texts taken from a request body.
constexpr size_t MAX_ITEM_TEXT = 256;

ShopServer::Record error_record(std::string_view message) {
    ShopServer::Record record = ShopServer::Record::object();
    record["erro"] = message;
    return record;
}

// Returns a view into the same text, so the original has to outlive it. Text made of blanks alone
// becomes empty.
std::string_view trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The paths on which _route() uses the player without a further null check. A new route that does
// so has to be listed here; pass paths are not, because PassStore::route() makes that check
// itself.
bool needs_account(std::string_view path) {
    return path == "/conta" || path == "/comprar" || path == "/bonus" || path == "/partida" || path == "/anuncio" ||
           path == "/convite";
}

// The slash is part of the test, so "/passe/premium" matches and "/passeio" does not.
bool is_pass_path(std::string_view path) {
    return path == PassStore::PATH || path.starts_with(std::string(PassStore::PATH) + "/");
}

}  // namespace

ShopServer::ShopServer() : ShopServer(Settings()) {}

ShopServer::ShopServer(Settings settings) : _settings(std::move(settings)) { set_name("ShopServer"); }

// A clean stop leaves everything in the data file alone.
ShopServer::~ShopServer() {
    if (_store) _store->fold_journal();
}

// The port read from the listener itself, or 0 before start() has made one.
int ShopServer::port() const { return _listener ? _listener->local_port() : 0; }
bool ShopServer::listening() const { return _listener && _listener->is_listening(); }

// The phrase for the status line. A new status needs a case here, or it goes out as "Error".
std::string_view ShopServer::reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

// Returns an empty string for a usable address and a message otherwise. Plain http is accepted
// only when the host is this machine.
std::string ShopServer::keys_url_error(std::string_view url) {
    if (url.starts_with("https://") && url.size() > 8) return "";
    if (url.starts_with("http://")) {
        std::string_view rest = url.substr(7);
        // The part up to the first slash, question mark or hash. From "localhost:9000/keys" this
        // leaves "localhost:9000", and the cut at the colon below leaves "localhost".
        std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
        // Text before an '@' is user information and not the host: in "localhost:1@other" the host
        // is "other", yet cutting at the colon would give "localhost".
        if (authority.find('@') == std::string_view::npos) {
            std::string_view host = authority;
            if (host.starts_with("[")) {
                // An IPv6 host contains colons itself, so it is cut after its closing bracket
                // instead; without that bracket the host becomes empty.
                host = host.substr(0, host.find(']') == std::string_view::npos ? 0 : host.find(']') + 1);
            } else {
                host = host.substr(0, host.find(':'));
            }
            if (engine::EndpointGuard::is_loopback(host)) return "";
        }
    }
    return ShopText::fill(BAD_KEYS_URL, url);
}

// Counts on the steady clock, so setting the system time does not shorten or stretch a
// connection's timeout.
int64_t ShopServer::_monotonic_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---- start-up ------------------------------------------------------------------

std::string ShopServer::start(int port, const std::string& data_path, const std::string& bind_address) {
    // Returns an empty string on success. The address is checked before the data file is opened,
    // and the port is opened last, so no request can arrive before the store has loaded.
    std::string url_error = keys_url_error(_settings.keys_url);
    if (!url_error.empty()) return url_error;
    _store = std::make_unique<ShopStore>(data_path, _settings.sources);
    if (!_store->load_error().empty()) return _store->load_error();
    _store->ensure_rotation();

    ShopStore* store = _store.get();
    // The verifier reads the time from the store, so both work with the same clock. The lambda
    // holds a plain pointer and is valid only as long as the store lives.
    _verifier = make_child<AdVerifier>(_settings.keys_url, [store] { return store->now(); });

    _listener = std::make_unique<engine::TcpListener>();
    // Each fill takes the next placeholder, the port first and then the error code.
    if (!_listener->listen(port, bind_address).empty())
        return ShopText::fill(ShopText::fill(LISTEN_FAILED, port), _listener->error_code());
    engine::print_line(ShopText::fill(
        ShopText::fill(ShopText::fill(LISTENING, bind_address), _listener->local_port()), data_path));
    return "";
}

// ---- the frame and the sockets --------------------------------------------------

void ShopServer::process(double delta) {
    if (!listening()) return;
    _store->check_fold();
    _rotation_timer += delta;
    // The timer goes back to zero and not down by one interval, so a very long frame leads to one
    // check and not to several.
    if (_rotation_timer >= ROTATION_CHECK) {
        _rotation_timer = 0.0;
        // A group like the requests', so a new week's shop goes to the journal.
        _store->begin_changes();
        _store->ensure_rotation();
        _store->commit_changes();
    }
    // Accepting first lets a connection whose request has already arrived be answered in the same
    // frame.
    _accept();
    _poll_connections();
}

// Waits at most wait_ms for a socket to wake. A timeout returns without touching the connections;
// their deadlines are left to process().
void ShopServer::serve(int wait_ms) {
    if (!listening()) return;
    _waiter.clear();
    _waiter.add(*_listener);
    std::vector<int> slots;
    slots.reserve(_connections.size());
    for (const auto& connection : _connections) slots.push_back(_waiter.add(*connection.stream));
    if (_waiter.wait(wait_ms) <= 0) return;
    // Only the sockets that woke us: idle ones wait for the frame's deadline pass.
    std::vector<bool> ready(_connections.size());
    // A negative slot means the waiter is not watching that socket, so it is polled in case it has
    // data.
    for (size_t i = 0; i < _connections.size(); ++i)
        ready[i] = slots[i] < 0 || _waiter.readable(slots[i]) || _waiter.hung_up(slots[i]);
    // New connections are added at the end, so the indices worked out in ready still fit the older
    // ones.
    _accept();
    ready.resize(_connections.size(), true);  // new ones usually bring their request along
    _poll_connections(&ready);
}

void ShopServer::_accept() {
    // Takes every waiting connection, not one per frame. Those over the limit are taken as well,
    // so they do not stay in the queue.
    while (auto stream = _listener->accept()) {
        if (_connections.size() >= MAX_CONNECTIONS) {
            // Closed at once without a reply, but in order: dropping the
            // socket with its request unread would reset the connection.
            stream->close();
            continue;
        }
        _connections.push_back({std::move(stream), std::string(), _monotonic_ms()});
    }
}

// Polls the connections marked in only, or all of them when it is null, and rebuilds the list from
// those still open. Replies that depend on a change are sent in a second step, after the commit.
void ShopServer::_poll_connections(const std::vector<bool>* only) {
    int64_t now_ms = _monotonic_ms();
    std::vector<Connection> open;
    open.reserve(_connections.size());
    std::vector<Connection> held;
    std::vector<Reply> held_replies;
    _store->begin_changes();
    // Handling never adds connections, so walking the list in place is safe.
    for (size_t i = 0; i < _connections.size(); ++i) {
        if (only != nullptr && !(*only)[i]) {
            open.push_back(std::move(_connections[i]));
            continue;
        }
        Reply reply;
        switch (_poll(_connections[i], now_ms, reply)) {
            case Progress::WAITING: open.push_back(std::move(_connections[i])); break;
            // A finished connection is simply not moved on; it goes away with the old list when
            // that is replaced below.
            case Progress::DONE: break;
            case Progress::REPLY_HELD:
                held.push_back(std::move(_connections[i]));
                held_replies.push_back(std::move(reply));
                break;
        }
    }
    _connections = std::move(open);
    // The whole pass is committed once, so one failure turns every held reply into a 503, not just
    // the reply whose change caused it.
    bool saved = _store->commit_changes().empty();
    for (size_t i = 0; i < held.size(); ++i)
        _send(*held[i].stream, saved ? held_replies[i] : Reply{503, error_record(NOT_SAVED)});
}

// Moves one connection forward. WAITING keeps it for a later pass, DONE drops it, and REPLY_HELD
// hands its reply back through held, to be sent once the changes are saved.
ShopServer::Progress ShopServer::_poll(Connection& connection, int64_t now_ms, Reply& held) {
    engine::TcpStream& stream = *connection.stream;
    stream.update();
    if (!stream.can_write()) return Progress::DONE;
    stream.read(connection.buffer, MAX_REQUEST);
    if (connection.buffer.size() > MAX_REQUEST) {
        _send(stream, {413, error_record(TOO_LARGE)});
        return Progress::DONE;
    }
    // The buffer stays with the connection, so a request arriving in pieces is parsed again from
    // its start on each poll.
    auto parsed = HttpRequestParser::parse(connection.buffer, MAX_REQUEST);
    switch (parsed.outcome) {
        case HttpRequestParser::Outcome::INCOMPLETE:
            // Counted from the accept and not from the last byte, so a slow trickle does not
            // extend it. A request that is complete by now is answered even when late.
            if (now_ms - connection.accepted_ms > TIMEOUT_MS) return Progress::DONE;
            // A client that ended its side before the request was whole will send no more.
            return stream.is_connected() ? Progress::WAITING : Progress::DONE;
        case HttpRequestParser::Outcome::TOO_LARGE:
            _send(stream, {413, error_record(TOO_LARGE)});
            return Progress::DONE;
        case HttpRequestParser::Outcome::BAD:
            _send(stream, {400, error_record(BAD_REQUEST)});
            return Progress::DONE;
        case HttpRequestParser::Outcome::COMPLETE: break;
    }
    // A client that shut down its sending side after a whole request still gets the reply.
    const auto& request = parsed.request;
    Reply reply =
        _answer(request.method, request.path, request.headers, request.body, stream.peer_ip(), request.query);
    // The question is asked of the whole group, so a plain read that follows a purchase in the
    // same pass is held too: its reply may already show the change.
    if (_store->changes_pending()) {
        held = std::move(reply);
        return Progress::REPLY_HELD;
    }
    _send(stream, reply);
    return Progress::DONE;
}

// Sends one reply and closes, in line with the "Connection: close" header. A 302 carries its
// record's "location" as a header with an empty body, and "/" when there is none; other statuses
// send the record as JSON.
void ShopServer::_send(engine::TcpStream& stream, const Reply& reply) {
    if (!stream.can_write()) return;
    const auto& [status, record] = reply;
    std::string body, location;
    if (status == 302) {
        const Record* found = engine::find_member(record, "location");
        location = found && found->is_string() ? found->get<std::string>() : "/";
    } else {
        body = engine::dump_json(record);
    }
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason(status)) + "\r\n";
    head += "Content-Type: application/json; charset=utf-8\r\n";
    // size() counts bytes, as the header requires, so accented letters in the messages count in
    // full.
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (status == 302) head += "Location: " + location + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    stream.write(head + body);
    stream.close();
}

// ---- routing --------------------------------------------------------------------

ShopServer::Reply ShopServer::handle(std::string_view method, std::string_view path, const Headers& headers,
                                     std::string_view body, std::string_view client_address, std::string_view query) {
    // Without a successful load in start() there may be no store to ask. Otherwise this answers
    // one request without a socket, in a change group of its own.
    if (!_store) return {503, error_record(NOT_SAVED)};
    _store->begin_changes();
    Reply reply = _answer(method, path, headers, body, client_address, query);
    // A change the data file did not take is undone, so no reply ever
    // reports what a restart would lose.
    if (!_store->commit_changes().empty()) return {503, error_record(NOT_SAVED)};
    return reply;
}

ShopServer::Reply ShopServer::_answer(std::string_view method, std::string_view path, const Headers& headers,
                                      std::string_view body, std::string_view client_address, std::string_view query) {
    // The prefix is optional: "/api/loja" and "/loja" reach the same route.
    if (path.starts_with(API_PREFIX)) path.remove_prefix(API_PREFIX.size());
    std::string client(client_address);
    auto real_ip = headers.find("x-real-ip");
    // The header is used only when the peer is this machine, as with a local proxy. From other
    // peers it is ignored and their own address counts, since registrations are limited by this
    // value.
    if (real_ip != headers.end() && engine::EndpointGuard::is_loopback(client_address)) client = real_ip->second;
    if (method == "GET" && path == "/loja") return {200, _store->shop_json()};
    return _route(method, path, headers, body, client, query);
}

ShopServer::Reply ShopServer::_route(std::string_view method, std::string_view path, const Headers& headers,
                                     std::string_view body, const std::string& client, std::string_view query) {
    // These three routes come before authentication because they work without a player account in
    // the headers.
    if (method == "POST" && path == "/registrar") return _register(client);
    if (method == "GET" && path == "/anuncio/ssv") return _ad_callback(query);
    if (method == "GET" && path.starts_with(INVITE_PREFIX)) return _invite_redirect(path.substr(INVITE_PREFIX.size()), client);

    PlayerRecord* player = _authenticate(headers);
    // Decided by path alone, so GET on "/comprar" gives 401 without an account and 404 with one.
    if (needs_account(path) && player == nullptr) return {401, error_record(NO_ACCOUNT)};

    // A body that is empty, unreadable, too deep or not an object leaves this empty object, and
    // the routes then see their fields as missing.
    Record request = Record::object();
    if (!body.empty()) {
        Record parsed;
        if (engine::parse_json_limited(body, MAX_REQUEST, MAX_BODY_DEPTH, parsed) && parsed.is_object())
            request = std::move(parsed);
    }
    // The player may be null here; the pass answers that with its own 401.
    if (is_pass_path(path)) return PassStore::route(*_store, method, path, player, request);

    if (method == "GET" && path == "/conta") return {200, _store->account_json(*player)};
    if (method == "POST") {
        if (path == "/comprar") return {200, _store->buy(*player, engine::get_string(request, "item", "", MAX_ITEM_TEXT))};
        if (path == "/bonus") return {200, _store->claim_bonus(*player)};
        if (path == "/partida") {
            const Record* won = engine::find_member(request, "venceu");
            return {200, _store->reward_match(*player, won != nullptr && won->is_boolean() && won->get<bool>())};
        }
        if (path == "/anuncio") return {200, _store->watch_ad(*player)};
        if (path == "/convite")
            return {200, _store->redeem_invite(*player, engine::get_string(request, "codigo", "", MAX_ITEM_TEXT))};
    }
    return {404, error_record(NO_ROUTE)};
}

// Expects "Bearer " followed by two parts joined by exactly one dot: "abc.def" is split into "abc"
// and "def", while "abc" and "a.b.c" are turned down. Null means no account, which _route()
// refuses only where one is needed.
PlayerRecord* ShopServer::_authenticate(const Headers& headers) {
    auto found = headers.find("authorization");
    if (found == headers.end() || !std::string_view(found->second).starts_with(BEARER)) return nullptr;
    std::string_view credentials = trim(std::string_view(found->second).substr(BEARER.size()));
    size_t dot = credentials.find('.');
    if (dot == std::string_view::npos || credentials.find('.', dot + 1) != std::string_view::npos) return nullptr;
    return _store->auth(credentials.substr(0, dot), credentials.substr(dot + 1));
}

ShopServer::Reply ShopServer::_register(const std::string& client) {
    // Keys of past hours are not removed one by one; the map is emptied as a whole once it grows
    // beyond its limit.
    if (_registrations.size() > MAX_REGISTER_KEYS) _registrations.clear();
    // One count per client and clock hour: at 7230 seconds the hour is 2, and from 10800 on a new
    // key starts again at zero.
    int& count = _registrations[client + "@" + std::to_string(_store->now() / HOUR)];
    ++count;
    // The attempt is counted before the test, so with a limit of 5 the sixth gets 429, and refused
    // attempts count as well.
    if (count > REGISTER_PER_HOUR) return {429, error_record(TOO_MANY_ACCOUNTS)};
    Record made = _store->register_account(client);
    const Record* id = engine::find_member(made, "id");
    PlayerRecord* player = id && id->is_string() ? _store->find_player(id->get<std::string>()) : nullptr;
    // A registration that brings no usable "id" ends here, before the account is read.
    if (player == nullptr) return {503, error_record(NO_NEW_ACCOUNT)};
    Record reply = _store->account_json(*player);
    // The registration's own fields are laid over the account's, and win where both have the same
    // key.
    for (const auto& [key, value] : made.items()) reply[key] = value;
    return {200, reply};
}

// Counts the click and sends the visitor on to the site. The code is decoded and normalized first,
// so the store and the link get the same form, and the redirect happens whatever the store makes
// of the code.
ShopServer::Reply ShopServer::_invite_redirect(std::string_view code_text, const std::string& client) {
    std::string code = ShopText::normalize_code(UrlText::percent_decode(code_text));
    _store->invite_click(code, client);
    Record record = Record::object();
    record["location"] = _settings.site_url + "?convite=" + UrlText::percent_encode(code);
    return {302, record};
}

ShopServer::Reply ShopServer::_ad_callback(std::string_view query) {
    auto answer = _verifier->verify(query);
    if (answer.verdict == AdVerifier::Verdict::RETRY) return {503, error_record(UNKNOWN_KEY)};
    if (answer.verdict == AdVerifier::Verdict::INVALID) return {403, error_record(BAD_SIGNATURE)};
    // An answer that is not fresh skips the store but still gets 200, so a repeated callback is
    // acknowledged without being passed on again.
    if (answer.fresh) _store->ad_verified(answer.params["user_id"], answer.params["transaction_id"]);
    return {200, Record::object()};
}

}  // namespace tarku
