/*
 * Runs one multiplayer session from either end, as the room host that owns the lobby record or as
 * a client holding a copy of it. Requests travel as calls to the host, which checks the sender,
 * lets LobbyRules edit the record and broadcasts the result; clients replace their copy and switch
 * screens to match. Each frame, process() polls the transport, which fires the connection
 * handlers, then advances a pending name look-up, the connect timeout and the host's upkeep. A
 * connection becomes a member through its hello, and a player who drops during a match leaves a
 * claim on the roster place that a later hello can redeem. Scene changes are tracked in
 * _pending_screen, because the new scene may not be current yet when the next change is asked for.
 */
#include "src/net/net.hpp"

#include <cstdlib>
#include <filesystem>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/crypto/secure_random.hpp"
#include "engine/io/config_file.hpp"
#include "engine/io/json_util.hpp"
#include "engine/io/user_data.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/rules.hpp"
#include "src/net/room_address.hpp"
#include "src/player/look.hpp"
#include "src/settings/settings_file.hpp"
#include "src/ui/lobby.hpp"
#include "src/ui/main_menu.hpp"

// Endpoints are build settings: a build can point them elsewhere with -D.
#ifndef TARKU_ROOM_SERVER
#define TARKU_ROOM_SERVER "salas.tarku.app"
#endif
#ifndef TARKU_DOWNLOAD_SITE
#define TARKU_DOWNLOAD_SITE "https://tarku.app/downloads"
#endif

namespace tarku {

namespace {

using engine::RpcHost;
using engine::WireType;
using Json = Net::Json;

// Limits on text that arrives from the other end of a connection. The token limit applies on both
// sides: the host reads a hello's token with it, and a client ignores a longer token from the
// host.
constexpr size_t VERSION_NAME_MAX = 32;
constexpr size_t TOKEN_TEXT_MAX = 64;

// The build's room server, unless TARKU_ROOM_SERVER names another (a test
// machine, a staging server).
std::string& vps_host_storage() {
    // Initialised on the first call, so the environment is read once; set_vps_host() can still
    // replace the value later. A variable that is set but empty counts as unset.
    static std::string host = [] {
        const char* chosen = std::getenv("TARKU_ROOM_SERVER");
        return std::string(chosen && *chosen ? chosen : TARKU_ROOM_SERVER);
    }();
    return host;
}

// Cache filled by Net::rooms(). Empty means "not built yet", which is how set_vps_host() asks for
// a rebuild.
std::vector<Net::Room>& rooms_storage() {
    static std::vector<Net::Room> rooms;
    return rooms;
}

std::string format_port_text(std::string_view before, int port, std::string_view after) {
    return std::string(before) + std::to_string(port) + std::string(after);
}

// Call arguments travel as a positional JSON array, so a lone value has to be wrapped. An object
// stays a single argument: {"a":1} becomes [{"a":1}].
Json one_arg(Json value) {
    Json args = Json::array();
    args.push_back(std::move(value));
    return args;
}

// Constant-time, so a token cannot be guessed byte by byte from answer times.
bool same_token(const std::string& a, const std::string& b) {
    // Only a length difference ends the comparison early. Otherwise the XOR of each byte pair is
    // ORed into diff, so one mismatch keeps it non-zero: 'a' against 'c' leaves 0x02. Two empty
    // strings compare equal, so a caller must rule out an empty token itself.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

// The node's name is the TARGET that of() searches for and that the calls are addressed to. It
// keeps processing while the tree is paused, since a stalled poll would leave the connection
// unattended.
Net::Net() : engine::Node(std::string(TARGET)) {
    set_pause_mode(PauseMode::ALWAYS);
    _register_calls();
    _rpc.peer_connected.connect(this, [this](int peer) { _on_peer_connected(peer); });
    _rpc.peer_disconnected.connect(this, [this](int peer, uint32_t) { _on_peer_disconnected(peer); });
    _rpc.connected.connect(this, [this] { _on_connected(); });
    _rpc.connection_failed.connect(this, [this](uint32_t) { _on_connection_failed(); });
    _rpc.server_disconnected.connect(this, [this](uint32_t) { _on_server_disconnected(); });
    load_settings();
}

// The registered calls and signal handlers capture this object, so the transport is closed while
// the other members still exist.
Net::~Net() {
    _rpc.close();
}

// Returns null for a null node, a node outside a tree, a tree without services, or a child under
// that name that is not a Net. Callers have to check.
Net* Net::of(const engine::Node* node) {
    if (!node || !node->tree() || !node->tree()->services()) return nullptr;
    return dynamic_cast<Net*>(node->tree()->services()->find_child(TARGET, false));
}

void Net::_register_calls() {
    const std::string target(TARGET);
    // Adapts a member function to the callback form the transport expects. The handlers index args
    // and convert the values without checking count or type, so the wire types declared below and
    // the handler bodies must change together.
    auto bind = [this](void (Net::*fn)(int, const Json&)) {
        return [this, fn](int sender, const Json& args) { (this->*fn)(sender, args); };
    };
    // These methods accept a call from whichever peer sends it, so the permission check belongs in
    // the handler, through _from_leader() or a membership test.
    auto from_anyone = [](std::vector<WireType> args, bool call_local) {
        return RpcHost::Method{RpcHost::Channel::RELIABLE, RpcHost::Sender::ANYONE, call_local,
                               std::move(args)};
    };
    auto from_host = [](std::vector<WireType> args) {
        return RpcHost::Method{RpcHost::Channel::RELIABLE, RpcHost::Sender::HOST_ONLY, false,
                               std::move(args)};
    };
    // The listen host's own requests run at once on its own machine.
    constexpr bool LOCAL = true;
    // The second argument is ANY so that a hello whose info has an unexpected shape still reaches
    // _read_hello(), which can then judge the version and fall back to defaults for the rest.
    _rpc.register_method(target, "_rpc_hello", from_anyone({WireType::INT, WireType::ANY}, false),
                         bind(&Net::_rpc_hello), this);
    _rpc.register_method(target, "_rpc_kicked", from_host({WireType::STRING}), bind(&Net::_rpc_kicked), this);
    _rpc.register_method(target, "_rpc_lobby", from_host({WireType::OBJECT}), bind(&Net::_rpc_lobby), this);
    _rpc.register_method(target, "_rpc_reclaim_token", from_host({WireType::STRING}),
                         bind(&Net::_rpc_reclaim_token), this);
    _rpc.register_method(target, "_rpc_request_team", from_anyone({WireType::INT}, LOCAL),
                         bind(&Net::_rpc_request_team), this);
    _rpc.register_method(target, "_rpc_request_settings",
                         from_anyone({WireType::INT, WireType::INT, WireType::INT, WireType::INT}, LOCAL),
                         bind(&Net::_rpc_request_settings), this);
    _rpc.register_method(target, "_rpc_request_game_mode", from_anyone({WireType::INT}, LOCAL),
                         bind(&Net::_rpc_request_game_mode), this);
    _rpc.register_method(target, "_rpc_request_king_minutes", from_anyone({WireType::INT}, LOCAL),
                         bind(&Net::_rpc_request_king_minutes), this);
    _rpc.register_method(target, "_rpc_request_password", from_anyone({WireType::STRING}, LOCAL),
                         bind(&Net::_rpc_request_password), this);
    _rpc.register_method(target, "_rpc_request_shuffle", from_anyone({}, LOCAL),
                         bind(&Net::_rpc_request_shuffle), this);
    _rpc.register_method(target, "_rpc_request_start", from_anyone({}, LOCAL), bind(&Net::_rpc_request_start),
                         this);
    _rpc.register_method(target, "_rpc_request_end_match", from_anyone({}, LOCAL),
                         bind(&Net::_rpc_request_end_match), this);
    _rpc.register_method(target, "_rpc_match_loaded", from_anyone({}, false), bind(&Net::_rpc_match_loaded),
                         this);
}

// --- build settings ------------------------------------------------------------------

const std::string& Net::vps_host() {
    return vps_host_storage();
}

// The cached room addresses contain the host name, so they must be dropped with it. The next
// rooms() call builds them again.
void Net::set_vps_host(std::string host) {
    vps_host_storage() = std::move(host);
    rooms_storage().clear();
}

std::string Net::default_address() {
    return vps_host() + ":" + std::to_string(DEFAULT_PORT);
}

std::string Net::download_site() {
    return TARKU_DOWNLOAD_SITE;
}

std::string Net::settings_path() {
    return engine::user_path(SETTINGS_FILE);
}

// Built on first use, with consecutive ports: index 0 gives "Sala 1" on ROOM_FIRST_PORT and index
// 1 gives "Sala 2" on the port after it. The reference points at shared storage, which
// set_vps_host() empties, so do not hold on to elements across that call.
const std::vector<Net::Room>& Net::rooms() {
    std::vector<Room>& rooms = rooms_storage();
    if (rooms.empty()) {
        for (int i = 0; i < ROOM_COUNT; ++i)
            rooms.push_back(
                {"Sala " + std::to_string(i + 1), vps_host() + ":" + std::to_string(ROOM_FIRST_PORT + i)});
    }
    return rooms;
}

std::string Net::room_name(const std::string& address) {
    for (const Room& room : rooms())
        if (room.address == address) return room.name;
    // The match is on the exact address text; an address outside the list serves as its own name.
    return address;
}

// --- queries ---------------------------------------------------------------------------

int Net::my_id() const {
    // Offline code gets the host's id, so local play can act as the host. That is why is_leader()
    // tests is_online() separately.
    return is_online() ? _rpc.my_id() : RpcHost::HOST_ID;
}

bool Net::is_leader() const {
    return is_online() && LobbyRules::leader(_lobby) == my_id();
}

bool Net::in_match() const {
    return LobbyRules::in_match(_lobby);
}

std::vector<int> Net::members_of(int team) const {
    return LobbyRules::members_of(_lobby, team);
}

std::string Net::member_name(int id) const {
    const Json* m = LobbyRules::member(_lobby, id);
    return m ? engine::get_string(*m, "name", "?", SIZE_MAX) : "?";
}

bool Net::is_locked() const {
    // Tests for presence alone, because a client's record carries PASSWORD_MARKER in place of the
    // password.
    return !engine::get_string(_lobby, "password", "", SIZE_MAX).empty();
}

int Net::ping_ms() const {
    // 0 stands for "no measurement": on the host, offline, or while a client is still connecting.
    if (!is_client() || _rpc.state() != RpcHost::State::CONNECTED) return 0;
    return _rpc.round_trip_ms(RpcHost::HOST_ID);
}

KingConfig Net::king_config() const {
    return KingConfig::load(king_config_path);
}

// Turns raw input into a one-line display name of at most PLAYER_NAME_MAX code points, with
// "Jogador" when nothing is left. The host applies it to names from a hello too, and the reclaim
// checks compare this cleaned form.
std::string Net::clean_name(std::string_view raw) {
    // Text that is not UTF-8 could not be shown or sent as JSON; such a name counts as none.
    if (!engine::is_valid_utf8(raw)) raw = {};
    std::string_view stripped = RoomAddress::strip_blanks(raw);
    std::string one_line;
    for (size_t i = 0; i < stripped.size(); ++i) {
        char c = stripped[i];
        // The pair CR LF must give one space, not two: for "Ana\r\nBia" the CR is skipped and the
        // LF becomes the space in "Ana Bia". A lone CR becomes a space as well. Working byte by
        // byte is fine in UTF-8, where neither value occurs inside a multi-byte character.
        if (c == '\r' && i + 1 < stripped.size() && stripped[i + 1] == '\n') continue;
        one_line += (c == '\n' || c == '\r') ? ' ' : c;
    }
    std::string cut = LobbyRules::cut_code_points(one_line, PLAYER_NAME_MAX);
    return cut.empty() ? "Jogador" : cut;
}

// The answer to a status query from outside the room. It tells whether a password is set, but not
// the password.
Json Net::room_info() const {
    Json names = Json::array();
    for (int id : LobbyRules::member_ids(_lobby)) names.push_back(member_name(id));
    return {
        {"version", VERSION}, {"version_name", VERSION_NAME}, {"players", names.size()},
        {"max", MAX_MEMBERS}, {"in_match", in_match()},       {"locked", is_locked()},
        {"names", names},
    };
}

// --- hosting, joining, leaving --------------------------------------------------------------

void Net::_reset_session() {
    // Clears what belongs to the connections of one session. _reclaim_tokens is left alone on
    // purpose: it must outlive the connection so that a returning client can present its token.
    _unadmitted.clear();
    _kicking.clear();
    _tokens.clear();
    _peer_ips.clear();
    _claims.clear();
    _match_loaded.clear();
    _connect_countdown = 0.0;
}

// Opens a room; returns an empty string on success and a message for the player otherwise. If the
// port cannot be opened it returns before the role, the lobby record or a pending join is touched.
std::string Net::host(int port, bool as_dedicated) {
    _rpc.set_default_peer_timeout(PEER_TIMEOUT);
    if (!_rpc.host(port, MAX_MEMBERS).empty())
        return format_port_text("Não foi possível abrir a porta ", port, " (ela já está em uso?).");
    _drop_pending_join();
    _status.close();
    _reset_session();
    // The role is set before the log calls below, because _log() prints nothing unless this
    // machine is the server.
    _role = SERVER;
    _dedicated = as_dedicated;
    _rules.reset_order();
    _lobby = LobbyRules::opening_lobby(king_config().half_minutes);
    // The status responder sits on its own port, a fixed offset from the game port. Failing to
    // open it costs the listing, not the room, so hosting goes on with a warning.
    if (!_status.open(port + QUERY_OFFSET).empty())
        _log(format_port_text("aviso: porta ", port + QUERY_OFFSET, " ocupada, a sala não aparece na lista"));
    // A dedicated server has no player of its own, so its room starts empty. A listen host is
    // admitted first and thereby leads the room it opened.
    if (!_dedicated) {
        Json look = local_look ? Look::sanitize(local_look()) : Look::defaults();
        _admit(RpcHost::HOST_ID, clean_name(player_name), look);
    }
    _log("sala aberta na porta " + std::to_string(port));
    _broadcast();
    return "";
}

// Starts a join and returns an empty string once it is under way, which does not mean connected.
// Later failures arrive through join_failed when the name look-up or the start of the connection
// fails, and through leave() after that.
std::string Net::join(const std::string& address, const std::string& password) {
    auto target = RoomAddress::parse_join(address);
    if (!target)
        return "Endereço inválido. Use algo como " + std::string(EXAMPLE_IP) + ":" +
               std::to_string(DEFAULT_PORT);
    std::string stripped(RoomAddress::strip_blanks(address));
    const std::string cannot_connect = "Não foi possível conectar em " + stripped + ".";
    _rpc.set_default_peer_timeout({});
    // A literal, or a name refused without asking anyone, is answered at once;
    // a name goes to the name server off the frame loop, the connecting page
    // showing meanwhile.
    auto lookup = std::make_unique<engine::HostLookup>(std::vector<std::string>{target->host}, resolve_host);
    if (lookup->done()) {
        const std::string ip = lookup->answers()[target->host];
        // Connecting comes before any session state changes, so a failure here leaves the role,
        // the record and last_address as they were.
        if (ip.empty() || !_rpc.connect(ip, target->port).empty()) return cannot_connect;
        _drop_pending_join();
        _become_client(stripped, password);
        save_settings();
        return "";
    }
    _rpc.close();
    // While a join is pending, last_address already shows the unproven target, so the older value
    // is carried along. With "A" stored, joining "B" and then "C" before "B" resolves still keeps
    // "A" as the address to go back to.
    std::string previous = _pending_join ? _pending_join->previous_address : last_address;
    _drop_pending_join();
    // No save_settings() on this path yet: the address is written in _finish_lookup(), once the
    // connection has been started.
    _become_client(stripped, password);
    _pending_join = std::make_unique<PendingJoin>(
        PendingJoin{std::move(lookup), target->host, target->port, std::move(previous)});
    return "";
}

// Shared by both join paths. The countdown must be set after _reset_session(), which zeroes it,
// and a pending join must be dropped beforehand, since dropping it would overwrite the new
// last_address.
void Net::_become_client(const std::string& address, const std::string& password) {
    _status.close();
    last_address = address;
    join_password = std::string(RoomAddress::strip_blanks(password));
    _reset_session();
    _role = CLIENT;
    _dedicated = false;
    _lobby = Json::object();
    _connect_countdown = CONNECT_TIMEOUT;
}

// The room's host name is answered: connect to it, or give the join up as one
// that could not start. The connect countdown has been running all along.
void Net::_finish_lookup() {
    // Moving the join out first leaves _pending_join empty before join_failed is emitted, so a
    // listener can start another join from inside the signal.
    std::unique_ptr<PendingJoin> pending = std::move(_pending_join);
    const std::string ip = pending->lookup->answers()[pending->host];
    if (ip.empty() || !_rpc.connect(ip, pending->port).empty()) {
        // The message is built before last_address goes back to its previous value; otherwise it
        // would name the wrong room.
        const std::string reason = "Não foi possível conectar em " + last_address + ".";
        _rpc.close();
        _reset_session();
        _role = OFFLINE;
        last_address = pending->previous_address;
        join_failed.emit(reason);
        return;
    }
    save_settings();
}

// A join that never got to connect leaves the last address as it was.
void Net::_drop_pending_join() {
    if (!_pending_join) return;
    last_address = _pending_join->previous_address;
    _pending_join.reset();
}

// The common way out for a client or a host, whether chosen or forced. All state is back to
// offline before left is emitted, so listeners that query this object see no session. The tree is
// unpaused because the session may end during a pause.
void Net::leave(const std::string& reason) {
    _drop_pending_join();  // a look-up that answers later finds nobody waiting
    _rpc.close();
    _status.close();
    _reset_session();
    _role = OFFLINE;
    _dedicated = false;
    _lobby = Json::object();
    last_error = reason;
    if (tree()) tree()->set_paused(false);
    left.emit(reason);
    _change_screen(Screen::MENU);
}

void Net::start_offline(int team_size, int difficulty, int arena, int match_length, int game_mode,
                        int king_minutes) {
    // The choices are kept in the offline_ fields as well as handed to the new Game, so they
    // remain readable after the scene has been replaced.
    offline_team_size = team_size;
    offline_difficulty = difficulty;
    offline_arena = arena;
    offline_match_length = match_length;
    offline_game_mode = game_mode;
    offline_king_minutes = king_minutes;
    auto game = std::make_unique<Game>();
    game->team_size = team_size;
    game->difficulty = difficulty;
    game->arena = arena;
    game->match_length = match_length;
    game->game_mode = game_mode;
    game->king_minutes = king_minutes;
    // This change replaces any other asked for in this frame, so no older mark may linger.
    _pending_screen = Screen::NONE;
    if (tree()) tree()->change_scene(std::move(game));
}

// --- requests ----------------------------------------------------------------------------------

void Net::_send_request(std::string_view method, const Json& args) {
    // Requests go to HOST_ID in both roles. On a listen host, methods registered with LOCAL run on
    // the same machine, so the request functions need no branch for it.
    _rpc.call(RpcHost::HOST_ID, TARGET, method, args);
}

void Net::request_team(int team) {
    _send_request("_rpc_request_team", one_arg(team));
}

void Net::request_settings(int team_size, int difficulty, int arena, int match_length) {
    // A negative arena or length means "leave as it is" and is filled in from the current record.
    // With arena 1 and length 2 recorded, request_settings(3, 1, -1, -1) sends [3, 1, 1, 2].
    if (arena < 0) arena = int(engine::get_int(_lobby, "arena", LobbyRules::ARENA_GYM));
    if (match_length < 0)
        match_length = int(engine::get_int(_lobby, "match_length", LobbyRules::MEDIUM_LENGTH));
    _send_request("_rpc_request_settings", Json::array({team_size, difficulty, arena, match_length}));
}

void Net::request_game_mode(int mode) {
    _send_request("_rpc_request_game_mode", one_arg(mode));
}
void Net::request_king_minutes(int minutes) {
    _send_request("_rpc_request_king_minutes", one_arg(minutes));
}
void Net::request_password(const std::string& password) {
    _send_request("_rpc_request_password", one_arg(password));
}
void Net::request_shuffle() {
    _send_request("_rpc_request_shuffle");
}
void Net::request_start() {
    _send_request("_rpc_request_start");
}
void Net::request_end_match() {
    _send_request("_rpc_request_end_match");
}

void Net::notify_match_loaded() {
    // The host has no use for its own report, and the method is not registered for local calls.
    if (is_client()) _send_request("_rpc_match_loaded");
}

// Does nothing without a running match, so calling it twice is harmless. The broadcast is what
// takes the members back to the lobby screen.
void Net::end_match() {
    if (!is_server() || !in_match()) return;
    _finish_match();
    _broadcast();
}

// --- settings file ---------------------------------------------------------------------------------

void Net::load_settings() {
    engine::ConfigFile file;
    SettingsFile::read(settings_path(), file);  // what the file does not give takes its default
    player_name = engine::as_string(file.get_value("player", "name"), "", SIZE_MAX);
    last_address = engine::as_string(file.get_value("online", "address"), default_address(), SIZE_MAX);
}

// Returns an error text, empty on success. With persist_settings off it reports success without
// touching the file. The address is not set if setting the name failed.
std::string Net::save_settings() {
    if (!persist_settings) return "";
    return SettingsFile::update(settings_path(), [this](engine::ConfigFile& file) {
        std::string error = file.set_value("player", "name", player_name);
        if (error.empty()) error = file.set_value("online", "address", last_address);
        return error;
    });
}

// --- the frame ------------------------------------------------------------------------------------------

void Net::process(double delta) {
    // Polling comes first: a connection completed in this frame zeroes the countdown in
    // _on_connected() before the timeout is checked below.
    _rpc.poll();
    if (_pending_join && _pending_join->lookup->done()) _finish_lookup();
    // Zero means no connection attempt is being timed. leave() resets the countdown too, so a
    // timeout is reported once.
    if (_role == CLIENT && _connect_countdown > 0.0) {
        _connect_countdown -= tree() ? tree()->real_delta() : delta;
        if (_connect_countdown <= 0.0) {
            leave("Não foi possível conectar em " + last_address + " (tempo esgotado).");
        }
    }
    if (is_server()) {
        _close_idle_connections();
        _status.answer([this] { return engine::dump_json(room_info()); });
    }
    // The mark is cleared once the requested scene is really current; until then _change_screen()
    // relies on it to see the change still on its way.
    if (_pending_screen != Screen::NONE && _current_screen() == _pending_screen)
        _pending_screen = Screen::NONE;
}

// Cuts connections that have not sent an accepted hello within hello_deadline seconds. Refused
// peers are not in this map any more, because _kick() gives them their own delayed disconnect.
void Net::_close_idle_connections() {
    auto now = Clock::now();
    for (auto it = _unadmitted.begin(); it != _unadmitted.end();) {
        if (std::chrono::duration<double>(now - it->second).count() >= hello_deadline) {
            _rpc.disconnect_peer(it->first);
            it = _unadmitted.erase(it);
        } else {
            ++it;
        }
    }
}

// --- transport events -------------------------------------------------------------------------------------

uint32_t Net::_ip_of(int peer) const {
    // 0 means the address is unknown. The callers must treat it as matching nobody, or two unknown
    // addresses would look like the same machine.
    auto it = _peer_ips.find(peer);
    return it == _peer_ips.end() ? 0 : it->second;
}

// A connection is not a member yet; it waits in _unadmitted for its hello. The address is noted
// now because _drop() needs it for a claim after the link has gone.
void Net::_on_peer_connected(int peer) {
    if (!is_server()) return;
    _rpc.set_peer_timeout(peer, PEER_TIMEOUT);
    _unadmitted[peer] = Clock::now();
    if (auto address = _rpc.peer_address(peer)) _peer_ips[peer] = address->raw_ip();
}

void Net::_on_peer_disconnected(int peer) {
    _unadmitted.erase(peer);
    _kicking.erase(peer);
    // _drop() copies the peer's token and address into its claims, so both maps may be erased only
    // after it has run.
    _drop(peer);
    _tokens.erase(peer);
    _peer_ips.erase(peer);
}

void Net::_on_connected() {
    if (!is_client()) return;
    _connect_countdown = 0.0;
    Json info = {
        {"name", player_name},
        {"password", join_password},
        {"version_name", VERSION_NAME},
        {"look", local_look ? Look::sanitize(local_look()) : Look::defaults()},
    };
    // Tokens are filed under the address text used to join, so the same room reached through a
    // differently written address finds no token.
    if (auto token = _reclaim_tokens.find(last_address); token != _reclaim_tokens.end())
        info["token"] = token->second;
    _rpc.call(RpcHost::HOST_ID, TARGET, "_rpc_hello", Json::array({VERSION, info}));
}

void Net::_on_connection_failed() {
    if (is_client()) leave("Não foi possível conectar em " + last_address + ".");
}

void Net::_on_server_disconnected() {
    if (is_client()) leave(std::string(MSG_LOST));
}

// --- the handshake -----------------------------------------------------------------------------------------

Net::Hello Net::_read_hello(const Json& args) {
    Hello h;
    h.version = args[0].get<int64_t>();
    const Json& info = args[1];
    h.version_name = "build " + std::to_string(h.version);
    h.look = Look::defaults();
    if (!info.is_object()) return h;
    h.name = engine::get_string(info, "name", "", SIZE_MAX);
    if (const Json* p = engine::find_member(info, "password"); p && p->is_string())
        h.password = std::string(RoomAddress::strip_blanks(p->get_ref<const std::string&>()));
    // The member must be found before it is indexed, since operator[] on a const JSON object
    // requires the key to exist. A missing look goes to sanitize() as null.
    h.look = Look::sanitize(engine::find_member(info, "look") ? info["look"] : Json());
    h.version_name = engine::get_string(info, "version_name", h.version_name, VERSION_NAME_MAX);
    h.token = engine::get_string(info, "token", "", TOKEN_TEXT_MAX);
    return h;
}

// Returns why a newcomer may not enter, or an empty string. The version is judged first, so a
// player with another build learns that before hearing about a full room or a password. A missing
// password and a wrong one get different messages.
std::string Net::_refusal(const Hello& hello) const {
    if (hello.version < VERSION)
        return "Seu jogo está desatualizado (versão " + hello.version_name + "; a sala está na " +
               std::string(VERSION_NAME) + "). Atualize pelo menu ou baixe de novo em " + download_site() +
               ".";
    if (hello.version > VERSION)
        return "A sala ainda está na versão " + std::string(VERSION_NAME) + " e o seu jogo já é a " +
               hello.version_name + ". Peça para atualizarem o servidor.";
    if (LobbyRules::member_count(_lobby) >= MAX_MEMBERS) return std::string(MSG_FULL);
    std::string room_password = engine::get_string(_lobby, "password", "", SIZE_MAX);
    if (!room_password.empty() && hello.password != room_password)
        return std::string(hello.password.empty() ? MSG_LOCKED : MSG_WRONG_PASSWORD);
    return "";
}

void Net::_rpc_hello(int sender, const Json& args) {
    if (!is_server() || sender == my_id() || !_rpc.has_peer(sender)) return;
    // One hello per connection: a member's second one, or one sent while being kicked, is ignored.
    if (LobbyRules::member(_lobby, sender) || _kicking.count(sender)) return;
    Hello hello = _read_hello(args);
    std::string refusal = _refusal(hello);
    if (!refusal.empty()) {
        _kick(sender, refusal);
        return;
    }
    _unadmitted.erase(sender);
    std::string cleaned = clean_name(hello.name);
    // This must precede _admit(). While the old link is still a member, the newcomer's name would
    // be numbered as a duplicate. Dropping it also turns the old place into a CPU place with a
    // claim, which _reclaim_place() can then find.
    if (in_match()) _drop_stale_link(sender, cleaned);
    _admit(sender, cleaned, hello.look);
    if (in_match()) _reclaim_place(sender, cleaned, hello.token);
    _broadcast();
}

// Leaving _unadmitted keeps the idle check from cutting the link before the reason is delivered,
// and the delayed disconnect gives the message time to arrive. Membership of _kicking makes
// further hellos from this peer count for nothing.
void Net::_kick(int peer, std::string_view reason) {
    _unadmitted.erase(peer);
    _kicking.insert(peer);
    _rpc.call(peer, TARGET, "_rpc_kicked", one_arg(std::string(reason)));
    _rpc.disconnect_peer_later(peer, KICK_DELAY);
}

void Net::_admit(int peer, const std::string& cleaned, const Json& look) {
    std::string name = _rules.admit(peer, cleaned, look);
    _log(name + " entrou (id " + std::to_string(peer) + ")");
    // The host's own player has no connection to lose, so it needs no token.
    if (peer == RpcHost::HOST_ID) return;
    // A fresh token for this admission. If no random bytes are available the player is still
    // admitted, and a later return can rest on the address alone.
    if (auto token = engine::SecureRandom::hex(TOKEN_BYTES)) {
        _tokens[peer] = *token;
        _rpc.call(peer, TARGET, "_rpc_reclaim_token", one_arg(*token));
    }
}

// Handles a player who reconnects before the host has noticed the old link die. If peer 7 still
// holds a place as "Ana" and peer 9 says hello as "Ana" from the same known address, peer 7 is
// dropped.
void Net::_drop_stale_link(int joiner, const std::string& cleaned) {
    uint32_t joiner_ip = _ip_of(joiner);
    for (int slot : _rules.places_held_as(cleaned, joiner)) {
        int old = int(engine::get_int(_lobby["match"]["roster"][size_t(slot)], "peer", 0));
        if (!_rpc.has_peer(old) || joiner_ip == 0 || _ip_of(old) != joiner_ip) continue;
        _log(cleaned + " reconectou; derrubando a conexão velha (id " + std::to_string(old) + ")");
        _rpc.disconnect_peer(old);
        // The roster is updated at once instead of waiting for the disconnect event. A later event
        // for the same peer finds no member, and _drop() then returns early. The loop ends here
        // because the roster has just changed under the slot list.
        _drop(old);
        return;
    }
}

void Net::_reclaim_place(int joiner, const std::string& cleaned, const std::string& token) {
    uint32_t joiner_ip = _ip_of(joiner);
    for (int slot : _rules.places_left_by(cleaned)) {
        // The name alone would let anyone take the place: the leaver's token,
        // or for a restarted game its address, must come along.
        auto claim = _claims.find(slot);
        if (claim == _claims.end()) continue;
        // An empty stored token or a zero address cannot serve as proof, hence the tests before
        // the comparisons.
        bool by_token = !claim->second.token.empty() && same_token(token, claim->second.token);
        bool by_address = claim->second.ip != 0 && claim->second.ip == joiner_ip;
        if (!by_token && !by_address) continue;
        // A claim is spent when it is used. If the player drops again, _drop() records a new one
        // with the token issued at this admission.
        _claims.erase(claim);
        _log(_rules.reclaim(slot, joiner) + " voltou para a partida");
        return;
    }
}

// Takes a member out of the room and does nothing for a peer that is not one, so repeated calls
// are harmless. Places are handed to the CPU before peer_left is emitted, so listeners see a
// roster without the leaver.
void Net::_drop(int peer) {
    auto name = _rules.remove_member(peer);
    if (!name) return;
    _log(*name + " saiu");
    _match_loaded.erase(peer);
    if (in_match()) {
        auto token = _tokens.find(peer);
        for (int slot : _rules.hand_places_to_cpu(peer))
            _claims[slot] = Claim{token == _tokens.end() ? "" : token->second, _ip_of(peer)};
        peer_left.emit(peer);
        // On a dedicated server an empty room has nobody left to end the match, so it ends here.
        // This tests the count after the removal.
        if (_dedicated && LobbyRules::member_count(_lobby) == 0) _finish_match();
    }
    _rules.after_departure(peer);
    _broadcast();
}

// Does not broadcast; callers do that once their other changes are made. Claims are keyed by slot
// in this match's roster and would point at the wrong places in the next one.
void Net::_finish_match() {
    _rules.end();
    _match_loaded.clear();
    _claims.clear();
    _log("partida encerrada");
}

// --- client side
// ----------------------------------------------------------------------------------------------

void Net::_rpc_kicked(int sender, const Json& args) {
    if (!is_client()) return;
    const std::string& reason = args[0].get_ref<const std::string&>();
    // The reason ends up on screen, so text that is not valid UTF-8 gives way to the generic
    // message.
    leave(engine::is_valid_utf8(reason) ? reason : std::string(MSG_LOST));
}

void Net::_rpc_lobby(int sender, const Json& args) {
    if (!is_client()) return;
    const Json& state = args[0];
    const Json* members = engine::find_member(state, "members");
    const Json* match = engine::find_member(state, "match");
    // A record with a wrongly shaped members or match is dropped whole, and the previous copy
    // stays in force.
    if ((members && !members->is_object()) || (match && !match->is_object())) return;
    _lobby = state;
    lobby_changed.emit();
    _sync_screen();
}

void Net::_rpc_reclaim_token(int sender, const Json& args) {
    if (!is_client()) return;
    const std::string& token = args[0].get_ref<const std::string&>();
    // Stores nothing that the host's own length limit on a returned token would not admit. A new
    // token for the same address replaces the old one.
    if (token.empty() || token.size() > TOKEN_TEXT_MAX) return;
    _reclaim_tokens[last_address] = token;
}

// --- the leader's requests, on the host
// ------------------------------------------------------------------------

bool Net::_from_leader(int sender) const {
    // Sender 0 is turned away whatever the record holds as leader, so a room without one cannot
    // match it.
    return is_server() && sender != 0 && LobbyRules::leader(_lobby) == sender;
}

void Net::_rpc_request_team(int sender, const Json& args) {
    // Unlike the other lobby requests this one is not limited to the leader; the sender's id goes
    // to the rules, and a broadcast follows only when they report a change.
    if (is_server() && _rules.request_team(sender, args[0].get<int64_t>())) _broadcast();
}

void Net::_rpc_request_settings(int sender, const Json& args) {
    if (!_from_leader(sender)) return;
    _rules.request_settings(args[0].get<int64_t>(), args[1].get<int64_t>(), args[2].get<int64_t>(),
                            args[3].get<int64_t>());
    _broadcast();
}

void Net::_rpc_request_game_mode(int sender, const Json& args) {
    if (!_from_leader(sender)) return;
    _rules.request_game_mode(args[0].get<int64_t>(), king_config().team_size);
    _broadcast();
}

void Net::_rpc_request_king_minutes(int sender, const Json& args) {
    if (!_from_leader(sender)) return;
    _rules.request_king_minutes(args[0].get<int64_t>());
    _broadcast();
}

void Net::_rpc_request_password(int sender, const Json& args) {
    const std::string& password = args[0].get_ref<const std::string&>();
    if (!_from_leader(sender) || !engine::is_valid_utf8(password)) return;
    // The decision rests on the stored text, after stripping and cutting, so a password of blanks
    // opens the room. The log tells the state without the password.
    _log(_rules.request_password(password).empty() ? "sala aberta" : "sala travada com senha");
    _broadcast();
}

void Net::_rpc_request_shuffle(int sender, const Json& args) {
    if (!_from_leader(sender)) return;
    _rules.shuffle(_rng);
    _broadcast();
}

void Net::_rpc_request_start(int sender, const Json& args) {
    if (!_from_leader(sender) || !_rules.can_start()) return;
    _rules.start();
    // Loaded marks and claims belong to the previous match; slot numbers start over with the new
    // roster.
    _match_loaded.clear();
    _claims.clear();
    const Json& match = _lobby["match"];
    int size = int(engine::get_int(match, "team_size", 2));
    std::string size_text = std::to_string(size);
    // A team size of 3 is logged as "3x3". The bounds passed to get_int below keep the values
    // usable as table indices, so they must follow the tables if those change.
    _log("partida começando (" + size_text + "x" + size_text + ", " +
         std::string(Court::ARENA_NAMES[size_t(engine::get_int(match, "arena", 0, 0, 1))]) + ", " +
         std::string(Rules::LENGTHS[size_t(engine::get_int(match, "match_length", 1, 0, 2))].name) + ", " +
         std::string(GAME_MODES[size_t(engine::get_int(match, "game_mode", 0, 0, 2))]) + ")");
    _broadcast();
}

void Net::_rpc_request_end_match(int sender, const Json& args) {
    if (_from_leader(sender)) end_match();
}

void Net::_rpc_match_loaded(int sender, const Json& args) {
    // Reports count only from members and only during a match, so one that arrives after the end
    // is ignored.
    if (!is_server() || !in_match() || !LobbyRules::member(_lobby, sender)) return;
    _match_loaded[sender] = true;
    peer_entered_match.emit(sender);
}

// --- broadcasting and screens
// ------------------------------------------------------------------------------------

Json Net::_lobby_for_members() const {
    // Works on a copy, so the host's record keeps the real password for checking hellos. A leader
    // who is a client gets the marker too.
    Json copy = _lobby;
    if (is_locked()) copy["password"] = PASSWORD_MARKER;
    return copy;
}

// Call this after changing the record. The host does not send to itself; it emits the signal and
// syncs its screen directly, as _rpc_lobby() does on a client.
void Net::_broadcast() {
    Json args = one_arg(_lobby_for_members());
    for (int id : LobbyRules::member_ids(_lobby))
        if (id != my_id()) _rpc.call(id, TARGET, "_rpc_lobby", args);
    lobby_changed.emit();
    _sync_screen();
}

void Net::_sync_screen() {
    // A dedicated server runs at a different frame cap while idle in the lobby than during a
    // match.
    if (_dedicated) _set_frame_cap(in_match() ? DEDICATED_MATCH_FPS : DEDICATED_IDLE_FPS);
    _change_screen(in_match() ? Screen::MATCH : Screen::LOBBY);
}

Net::Screen Net::_current_screen() const {
    engine::Node* scene = tree() ? tree()->current_scene() : nullptr;
    if (!scene) return Screen::NONE;
    if (scene->name() == MENU_SCENE) return Screen::MENU;
    if (scene->name() == LOBBY_SCENE) return Screen::LOBBY;
    if (scene->name() == MATCH_SCENE) return Screen::MATCH;
    return Screen::NONE;
}

void Net::_change_screen(Screen target) {
    if (!tree() || _pending_screen == target) return;
    // Being on the target screen is reason to skip only when no other change is pending. If the
    // lobby is showing with a match on its way and the lobby is asked for again, the request must
    // go through, or the match would still replace it.
    if (_pending_screen == Screen::NONE && _current_screen() == target) return;
    _pending_screen = target;
    tree()->change_scene(_make_screen(target));
}

std::unique_ptr<engine::Node> Net::_make_screen(Screen screen) const {
    switch (screen) {
        case Screen::MATCH:
            return std::make_unique<Game>();
        case Screen::LOBBY:
            return std::make_unique<Lobby>();
        case Screen::MENU:
        case Screen::NONE:
            break;
    }
    // MENU and NONE both end here, so the caller receives a scene for each value.
    return std::make_unique<MainMenu>();
}

void Net::_set_frame_cap(int fps) {
    // The cap is remembered even when no App is running to apply it.
    _frame_cap = fps;
    if (engine::App* app = engine::App::get()) app->loop().set_max_fps(fps);
}

void Net::_log(const std::string& text) const {
    if (is_server()) engine::print_line("[sala] " + text);
}

}  // namespace tarku
