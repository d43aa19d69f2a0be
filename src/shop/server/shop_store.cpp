/*
 * Keeps the accounts, the weekly rotation, the invite codes, the invite clicks and the booked ad
 * transactions in memory, and makes their changes durable in one JSON data file with a journal
 * beside it. Between begin_changes and commit_changes an operation notes the old value of what it
 * is about to change, and save() merely marks the group. The commit then appends the differences
 * to the journal or writes the whole file, and puts the old values back if that fails. Outside a
 * group, save() writes the whole file at once. Once the journals have grown enough, a fold seals
 * the active one and a thread writes a new data file from a copy of the contents. Start-up loads
 * the file first and then replays the journal records that it does not yet contain.
 */
#include "src/shop/server/shop_store.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/crypto/secure_random.hpp"
#include "engine/crypto/sha256.hpp"
#include "engine/io/atomic_file.hpp"
#include "engine/io/json_util.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/shop_text.hpp"
#include "src/shop/whole_number.hpp"

namespace tarku {

namespace {

using FileJson = nlohmann::json;  // std::map objects: a table of 100,000 accounts parses in n log n

constexpr std::string_view SAVE_FAILED = "Loja: não deu para gravar %s";
constexpr std::string_view LONE_JOURNAL =
    "Loja: o diário \"%s\" está aqui, mas o arquivo de dados ao lado dele sumiu; a loja não vai começar "
    "só com as contas que ele cita. Devolva o arquivo de dados (ou tire o diário daqui) e comece de novo.";
// Filled in two steps, the line number first and the path second, so that text inside a path
// cannot be taken for the number's slot.
constexpr std::string_view DAMAGED_JOURNAL =
    "Loja: o diário \"%s\" tem um registro danificado na linha %d; a loja não vai começar sem as mudanças "
    "guardadas nele. Nenhum arquivo foi mexido.";
constexpr std::string_view ROTATION_LOG = "Loja: semana %d -> %s";
constexpr std::string_view NO_ITEM = "Item não existe.";
constexpr std::string_view NOT_IN_SHOP = "Esse item não está na loja desta semana.";
constexpr std::string_view ALREADY_OWNED = "Você já tem esse item.";
constexpr std::string_view NOT_ENOUGH_COINS = "Moedas insuficientes.";
constexpr std::string_view BONUS_TAKEN = "Bônus de hoje já foi pego.";
constexpr std::string_view MATCH_LIMIT = "Limite de moedas por partida de hoje atingido.";
constexpr std::string_view MATCH_TOO_FAST = "Partida rápida demais.";
constexpr std::string_view AD_LIMIT = "Você já viu os %d vídeos destas 12 horas.";
constexpr std::string_view AD_TOO_FAST = "Vídeo rápido demais.";
constexpr std::string_view AD_PENDING = "Confirmando o vídeo...";
constexpr std::string_view INVITE_USED = "Você já usou um código de convite.";
constexpr std::string_view INVITE_TOO_LATE = "O código só vale nos primeiros %d dias de conta.";
constexpr std::string_view INVITE_UNKNOWN = "Esse código não existe.";
constexpr std::string_view INVITE_OWN = "Esse é o seu código. Mande para um amigo!";
constexpr std::string_view INVITE_CIRCULAR = "Quem te convidou não pode ser alguém que você convidou.";

// Stored texts are short; anything longer did not come from this store.
constexpr size_t MAX_TEXT_LENGTH = 128;
// A failed fold or clean-up step is tried again after this long.
constexpr int64_t RETRY_MS = 1000;

// Times the retry delays of folds. A steady clock is used so that setting the system time neither
// shortens nor stretches them; the times stored in accounts come from the clock in _sources
// instead.
int64_t monotonic_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A secure source that keeps repeating itself is broken, not unlucky.
constexpr int ID_ATTEMPTS = 64;

// The clock used when Sources brings none: whole seconds since 1970, rounded down.
int64_t system_seconds() {
    using namespace std::chrono;
    return floor<seconds>(system_clock::now().time_since_epoch()).count();
}

// The clock's nanoseconds, so generators made in the same second still differ.
uint64_t clock_seed() {
    // Atomic, so that concurrent calls draw different counts. The first call draws 0 and leaves
    // the ticks unchanged, the second mixes in the constant itself, the third twice that; as the
    // constant is odd, different counts give different products, and equal ticks still end in
    // different seeds.
    static std::atomic<uint64_t> calls{0};
    auto ticks = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return ticks ^ (calls.fetch_add(1) * 0x9e3779b97f4a7c15ULL);
}

// Accounts hold this digest in place of the token. The token in clear leaves the store once, in
// the reply of register_account, and cannot be read back from the data file afterwards; auth
// hashes what the client presents and compares digests.
std::string token_hash(std::string_view token) {
    return engine::Sha256::to_hex(engine::Sha256::digest(token));
}

// Compares in time that depends only on the lengths.
bool same_text(std::string_view a, std::string_view b) {
    // The early exit tells nothing about the token, because the caller passes a digest, whose
    // length is the same for every token.
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differing bits pile up and are never cleared: "ab" against "ac" leaves 1 from the last byte,
    // and a difference in the first byte would survive all equal ones after it. Leaving the loop
    // early would make the time depend on the contents.
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// The two overloads let _prune read the age of an entry from either table: the ssv table stores
// the bare time, the click table a record that contains it.
int64_t at_of(int64_t at) {
    return at;
}
int64_t at_of(const ShopStore::Click& click) {
    return click.at;
}

// Quotes and escapes one string through the JSON writer, so ids, codes and addresses can be
// spliced into text built by hand whatever characters they hold.
std::string json_text(std::string_view text) {
    return engine::dump_json(engine::Json(std::string(text)));
}

// Keeps the order of the list, which matters because shop_json features the item in first place.
// Values that are not strings are dropped, so the result can be shorter than the input.
std::vector<std::string> read_ids(const engine::Json& list) {
    std::vector<std::string> out;
    for (const engine::Json& value : list) {
        if (value.is_string()) out.push_back(engine::as_string(value, "", MAX_TEXT_LENGTH));
    }
    return out;
}

ShopStore::Rotation read_rotation(const engine::Json& record) {
    ShopStore::Rotation rotation;
    // A record without a usable week gets -1, which differs from the current week, so
    // ensure_rotation rolls a new shop instead of trusting the items read here.
    rotation.week = WholeNumber::member(record, "week", -1);
    rotation.items = read_ids(engine::get_array(record, "items"));
    rotation.previous = read_ids(engine::get_array(record, "previous"));
    return rotation;
}

ShopStore::Click read_click(const engine::Json& record) {
    return {engine::get_string(record, "code", "", MAX_TEXT_LENGTH), WholeNumber::member(record, "at", 0)};
}

// Serves both the data file and the journal, which is why read_rotation can read either; a new
// field has to be added to both functions.
engine::Json rotation_json(const ShopStore::Rotation& rotation) {
    return {{"week", rotation.week}, {"items", rotation.items}, {"previous", rotation.previous}};
}

engine::Json click_json(const ShopStore::Click& click) {
    return {{"code", click.code}, {"at", click.at}};
}

std::string file_problem(const std::string& path, std::string_view reason) {
    return "Loja: o arquivo de dados \"" + path + "\" não guarda uma loja (" + std::string(reason) +
           "); ele fica como está e a loja não vai usá-lo.";
}

}  // namespace

// An empty path makes a store that lives in memory: nothing is loaded, both journals get empty
// paths, and save() and the commits succeed without writing. With a path, whatever goes wrong
// while loading or replaying stays in _load_error, and from then on save() and commits that want
// saving return that text rather than touch the disk.
ShopStore::ShopStore(std::string path, Sources sources)
    : _path(std::move(path)),
      _sources(std::move(sources)),
      _journal(_path.empty() ? std::string() : _path + std::string(JOURNAL_SUFFIX)),
      _sealed(_path.empty() ? std::string() : _path + std::string(SEALED_SUFFIX)) {
    if (!_sources.clock) _sources.clock = system_seconds;
    if (!_sources.seed) _sources.seed = clock_seed;
    if (!_sources.secure_bytes)
        _sources.secure_bytes = [](size_t size) { return engine::SecureRandom::bytes(size); };
    // This generator draws the weekly items and the invite codes. Account ids and tokens do not
    // use it; they come from secure_bytes.
    _rng.seed_with(_sources.seed());
    if (!_path.empty()) _load_error = _load_file();
    // Records are changes on top of the file's contents, so they are replayed only over a file
    // that loaded without error.
    if (!_path.empty() && _load_error.empty()) _load_error = _replay_journal();
}

ShopStore::ShopStore(std::string path) : ShopStore(std::move(path), Sources()) {}

int64_t ShopStore::now() const {
    return _sources.clock();
}

uint64_t ShopStore::fresh_seed() const {
    return _sources.seed();
}

// ---- the data file ----------------------------------------------------------

std::string ShopStore::_load_file() {
    std::error_code status_error;
    // Only a definite "not found" counts as a new store. Another status, such as a folder that may
    // not be read, goes on to read_file, so that its error stops the store instead of an empty one
    // taking its place.
    if (std::filesystem::status(_path, status_error).type() == std::filesystem::file_type::not_found) {
        // Changes without the file they change: starting would serve a store
        // that lacks every account they do not name.
        for (const StoreJournal* journal : {&_sealed, &_journal}) {
            if (journal->exists()) return ShopText::fill(LONE_JOURNAL, journal->path());
        }
        return "";  // the first save creates it
    }
    std::string text;
    std::string read_error = engine::read_file(_path, MAX_FILE_BYTES, text);
    if (!read_error.empty())
        return "Loja: " + read_error + " A loja não vai usar nem sobrescrever esse arquivo.";
    // The size sets how large the journals may grow before commit_changes starts a fold.
    _file_bytes = text.size();
    // A sealed journal may hold a fold mark naming this very file.
    if (_sealed.exists()) _file_digest = engine::Sha256::to_hex(engine::Sha256::digest(text));
    std::string problem = load_text(text);
    return problem.empty() ? "" : file_problem(_path, problem);
}

// Builds everything in local variables and moves them into the members at the end, so a text that
// is refused leaves the current contents as they were. Returns the reason, or an empty string on
// success. Only "players" is required; the other members may be absent and then leave their tables
// empty.
std::string ShopStore::load_text(std::string_view text) {
    if (text.size() > MAX_FILE_BYTES) return "grande demais";
    // Measured on the raw text, so excessive nesting is refused before a tree is built from it.
    if (engine::json_text_depth(text, MAX_FILE_DEPTH) > MAX_FILE_DEPTH) return "aninhado demais";
    FileJson doc;
    try {
        doc = FileJson::parse(text.begin(), text.end());
    } catch (const FileJson::parse_error& e) {
        return "JSON inválido no byte " + std::to_string(e.byte);
    } catch (const FileJson::exception&) {
        return "JSON inválido";
    }
    if (!doc.is_object()) return "não é um objeto JSON";
    auto players_it = doc.find("players");
    if (players_it == doc.end() || !players_it->is_object()) return "\"players\" não é um objeto";

    std::deque<PlayerRecord> players;
    for (const auto& [id, value] : players_it->items()) {
        players.push_back(PlayerRecord::from_json(id, engine::Json(value)));
    }
    Rotation rotation;
    std::unordered_map<std::string, std::string> codes;
    std::unordered_map<std::string, Click> clicks;
    std::unordered_map<std::string, int64_t> ssv;
    engine::Json extra = engine::Json::object();
    for (const auto& [key, value] : doc.items()) {
        if (key == "players") continue;
        if (key == "rotation") {
            rotation = read_rotation(engine::Json(value));
        } else if (key == "codes") {
            if (!value.is_object()) continue;
            for (const auto& [code, owner] : value.items()) {
                if (owner.is_string()) codes[code] = owner.get<std::string>();
            }
        } else if (key == "clicks") {
            if (!value.is_object()) continue;
            for (const auto& [address, click] : value.items()) {
                if (click.is_object()) clicks[address] = read_click(engine::Json(click));
            }
        } else if (key == "ssv") {
            if (!value.is_object()) continue;
            // An entry without a readable time still blocks a second booking of its transaction.
            for (const auto& [transaction, entry] : value.items()) {
                ssv[transaction] = WholeNumber::member(engine::Json(entry), "at", 0);
            }
        } else {
            // Members this code does not know are carried along and written back by _text_of, so
            // rewriting the file does not drop them.
            extra[key] = engine::Json(value);
        }
    }

    // Pointers to the previous accounts die here, hence the rebuilt index. The list must stay a
    // deque: _by_id and the open group point at its elements, and a deque leaves them where they
    // are when _add_player appends or _undo removes the last one. A vector would move them as it
    // grew.
    _players = std::move(players);
    _by_id.clear();
    _by_id.reserve(_players.size());
    for (PlayerRecord& p : _players) _by_id[p.id] = &p;
    _rotation = std::move(rotation);
    _codes = std::move(codes);
    _clicks = std::move(clicks);
    _ssv = std::move(ssv);
    _extra = std::move(extra);
    return "";
}

std::string ShopStore::file_text() const {
    return _text_of(_players, _rotation, _codes, _clicks, _ssv, _extra);
}

// Static and fed by parameters, so the fold's thread can run it on a snapshot without reaching the
// live tables; file_text() runs it on the members. The text is put together piece by piece, so no
// JSON tree of all accounts is needed.
std::string ShopStore::_text_of(const std::deque<PlayerRecord>& players, const Rotation& rotation,
                                const std::unordered_map<std::string, std::string>& codes,
                                const std::unordered_map<std::string, Click>& clicks,
                                const std::unordered_map<std::string, int64_t>& ssv, const Record& extra) {
    std::string out;
    // Only an estimate: 1,000 accounts reserve 320,256 bytes. Longer records make the string grow
    // again, with no effect on the result.
    out.reserve(players.size() * 320 + 256);
    out += "{\"players\":{";
    bool first = true;
    for (const PlayerRecord& p : players) {
        if (!first) out += ',';
        first = false;
        out += json_text(p.id);
        out += ':';
        p.append_json(out);
    }
    out += "},\"rotation\":";
    out += engine::dump_json(rotation_json(rotation));
    out += ",\"codes\":{";
    first = true;
    for (const auto& [code, owner] : codes) {
        if (!first) out += ',';
        first = false;
        out += json_text(code) + ':' + json_text(owner);
    }
    out += "},\"clicks\":{";
    first = true;
    for (const auto& [address, click] : clicks) {
        if (!first) out += ',';
        first = false;
        out += json_text(address) + ':' + engine::dump_json(click_json(click));
    }
    out += "},\"ssv\":{";
    first = true;
    for (const auto& [transaction, at] : ssv) {
        if (!first) out += ',';
        first = false;
        out += json_text(transaction) + ":{\"at\":" + std::to_string(at) + '}';
    }
    out += '}';
    // Each entry can start with a comma because the five fixed members come before it. load_text
    // puts no key with one of those five names in here, so no member is written twice.
    for (const auto& [key, value] : extra.items())
        out += ',' + json_text(key) + ':' + engine::dump_json(value);
    out += '}';
    return out;
}

// Inside a group an empty result only means that the wish to save was noted; whether the change
// reached the disk is known when commit_changes returns. Outside a group the whole file is written
// before this returns, and an empty result means it is in place, or that the store has no path.
std::string ShopStore::save() {
    if (_group) {
        _group->save_wanted = true;
        return "";
    }
    if (!_load_error.empty()) return _load_error;  // never replace a file we could not read
    if (_path.empty()) return "";
    std::string error = _write_whole();
    // A failure here does not undo anything, unlike one in commit_changes. The flag makes the next
    // commit write everything, because a journal record names just the changes of its own group
    // and would leave this one out.
    if (!error.empty()) {
        ++_failed_saves;
        // The change stays in memory and reaches the file with the next save that succeeds.
        _whole_write_due = true;
        engine::print_error(ShopText::fill(SAVE_FAILED, _path));
        engine::log_warn(error);
    }
    return error;
}

// The whole contents as the data file, on this thread: every journal is
// sealed and marked first, so a crash at any step reads back the same store.
// Empty once the new file is in place; what fails after that is only logged
// and retried.
std::string ShopStore::_write_whole() {
    // A running fold writes the same data file and appends to or removes the sealed journal, so it
    // has to end before this write begins.
    finish_fold();
    std::string error = _journal.seal_into(_sealed);
    if (!error.empty()) return error;
    std::string text = file_text();
    engine::StagedFile staged;
    error = engine::stage_file(_path, text, staged);
    // The mark must land between staging and renaming. If the process stops before the rename, the
    // old file does not match the digest, so replay ignores the mark and applies the records
    // before it. If it stops after the rename, the file matches and those records are skipped as
    // already contained.
    if (error.empty() && _sealed.exists()) {
        error = _sealed.append(StoreJournal::fold_mark(engine::Sha256::to_hex(engine::Sha256::digest(text))));
        // Without its mark the new file could not be recognised on replay, so it is given up; the
        // old file and the sealed journal still hold everything between them.
        if (!error.empty()) engine::discard_staged_file(staged);
    }
    if (error.empty()) error = engine::put_staged_file(staged);
    if (!error.empty()) return error;
    // The new file counts from here on. The flags hand over the two remaining steps, syncing the
    // folder and removing the sealed journal, and _retry_clean_up makes the first attempt at once.
    _file_bytes = text.size();
    _whole_write_due = false;
    _folder_sync_due = true;
    _sealed_removal_due = _sealed.exists();
    _clean_up_failing = false;
    _retry_clean_up();
    return "";
}

// Folds now and on the calling thread. Returns empty without doing anything in a memory-only
// store, after a load error, inside a group, or when there is nothing to fold.
std::string ShopStore::fold_journal() {
    if (_path.empty() || !_load_error.empty() || _group) return "";
    // Comes before the test below, since a fold that has just ended may have removed the sealed
    // journal and left nothing to do.
    finish_fold();
    if (!_journal.exists() && !_sealed.exists() && !_whole_write_due) return "";
    return save();
}

// ---- folds on their own thread ------------------------------------------------

struct ShopStore::Snapshot {
    // Full copies, not references: requests go on changing the live tables while the fold's thread
    // turns these into text.
    std::deque<PlayerRecord> players;
    Rotation rotation;
    std::unordered_map<std::string, std::string> codes;
    std::unordered_map<std::string, Click> clicks;
    std::unordered_map<std::string, int64_t> ssv;
    Record extra;
};

// Passes work to the fold's thread and its outcome back. The store's thread reads the outcome only
// after `done` is set and the thread is joined, so the plain fields need no lock.
struct ShopStore::FoldJob {
    Snapshot contents;
    std::thread thread;
    std::atomic<bool> done{false};
    // Filled by the thread before `done`.
    bool in_place = false;
    size_t file_bytes = 0;
    std::string error;                  // the file is not in place
    std::vector<std::string> warnings;  // it is, but a step after the rename failed
    bool folder_synced = false;
    bool sealed_removed = false;
};

ShopStore::~ShopStore() {
    // The thread uses the job and the sealed journal through pointers, so both must outlive it;
    // destroying a std::thread that is still joinable would also end the program.
    if (_fold && _fold->thread.joinable()) _fold->thread.join();
}

// Runs on the fold's thread and touches nothing but the job, the sealed journal and its own copy
// of the path. In return the store's thread leaves _sealed alone as long as _fold is set; code
// added there has to keep to that.
void ShopStore::_run_fold(FoldJob& job, StoreJournal& sealed, const std::string& path) {
    const Snapshot& c = job.contents;
    std::string text = _text_of(c.players, c.rotation, c.codes, c.clicks, c.ssv, c.extra);
    // Gives the copied accounts back before the slow writes start, since from here on only the
    // text is needed.
    job.contents = Snapshot();
    engine::StagedFile staged;
    job.error = engine::stage_file(path, text, staged);
    // Same order as in _write_whole: stage, mark, rename, so that a stop at any point can be told
    // apart on replay.
    if (job.error.empty())
        job.error =
            sealed.append(StoreJournal::fold_mark(engine::Sha256::to_hex(engine::Sha256::digest(text))));
    if (job.error.empty()) {
        job.error = engine::put_staged_file(staged);
    } else {
        engine::discard_staged_file(staged);
    }
    if (job.error.empty()) {
        // The fold has succeeded from this point. Later failures become warnings and leave `error`
        // empty, so that _take_fold_outcome does not treat them as a fold to repeat.
        job.in_place = true;
        job.file_bytes = text.size();
        std::string error = engine::sync_folder_of(path);
        job.folder_synced = error.empty();
        if (!error.empty()) job.warnings.push_back(std::move(error));
        error = sealed.remove();
        job.sealed_removed = error.empty();
        if (!error.empty()) job.warnings.push_back(std::move(error));
    }
    // Must stay the last statement: storing the atomic publishes every field written above to the
    // thread that sees it set.
    job.done = true;
}

// On the request path only the journal's rename and a copy of the contents:
// the text, its digest and every write happen on the fold's thread.
void ShopStore::_start_fold() {
    // After sealing, new commits go to a fresh active journal while the thread works on the sealed
    // one, so the two do not write to the same file.
    std::string error = _journal.seal_into(_sealed);
    if (!error.empty()) {
        engine::print_error(ShopText::fill(SAVE_FAILED, _path));
        engine::log_warn(error);
        // Without the delay a lasting disk error would bring a new attempt with every commit, as
        // the journals stay above the threshold.
        _next_retry_ms = monotonic_ms() + RETRY_MS;
        return;
    }
    auto job = std::make_unique<FoldJob>();
    // Copied on the store's thread after sealing, when memory already reflects every sealed
    // record. The fold mark relies on that: it declares all records before it part of the new
    // file. Changes made later go to the active journal and are replayed after the mark.
    job->contents = {_players, _rotation, _codes, _clicks, _ssv, _extra};
    FoldJob* running = job.get();
    // The job sits on the heap, so the raw pointer stays good when the owning pointer moves into
    // _fold on the next line.
    job->thread =
        std::thread([running, sealed = &_sealed, path = _path] { _run_fold(*running, *sealed, path); });
    _fold = std::move(job);
}

void ShopStore::_take_fold_outcome(FoldJob& job) {
    if (job.in_place) {
        // The new size also moves the threshold for the next fold.
        _file_bytes = job.file_bytes;
        _folder_sync_due = !job.folder_synced;
        _sealed_removal_due = !job.sealed_removed;
    } else {
        // The sealed journal keeps its records; the next fold takes them along.
        engine::print_error(ShopText::fill(SAVE_FAILED, _path));
        engine::log_warn(job.error);
        _next_retry_ms = monotonic_ms() + RETRY_MS;
    }
    for (const std::string& warning : job.warnings) engine::log_warn(warning);
    // The warnings were just logged, so this counts as the first failure of a streak and
    // _retry_clean_up does not log it again.
    _clean_up_failing = !job.warnings.empty();
}

// Cheap enough for every commit: it does not wait for a fold that is still working, and joins only
// one that has set `done`.
void ShopStore::check_fold() {
    if (_fold && _fold->done) {
        if (_fold->thread.joinable()) _fold->thread.join();
        std::unique_ptr<FoldJob> ended = std::move(_fold);
        _take_fold_outcome(*ended);
    }
    // Clean-up may remove the sealed journal, which belongs to the thread while a fold runs, so it
    // waits its turn.
    if (!_fold) _retry_clean_up();
}

void ShopStore::finish_fold() {
    if (_fold) _fold->thread.join();  // `done` is set as the thread ends
    check_fold();
}

// The data file is in place whatever these say; they are tried again at
// every commit until they hold, and logged once per streak of failures.
void ShopStore::_retry_clean_up() {
    // The usual case at a commit: nothing is left over, and no system call is made.
    if (!_folder_sync_due && !_sealed_removal_due) return;
    std::string error;
    if (_folder_sync_due) {
        error = engine::sync_folder_of(_path);
        _folder_sync_due = !error.empty();
    }
    // Runs only once the folder sync has succeeded. Until then a power cut could bring the old
    // data file back, and that file still needs the records in the sealed journal.
    if (error.empty() && _sealed_removal_due) {
        error = _sealed.remove();
        _sealed_removal_due = !error.empty();
    }
    if (!error.empty() && !_clean_up_failing) engine::log_warn(error);
    _clean_up_failing = !error.empty();
}

// ---- groups of changes ------------------------------------------------------

void ShopStore::begin_changes() {
    // Calling this with a group already open keeps the group and its old values, so the later
    // changes join it.
    if (!_group) _group = std::make_unique<Before>();
}

// Has to run before the first change to an account. Later calls in the same group find the pointer
// in the set and return, so the copy keeps showing the account as it was before the group. Outside
// a group it does nothing.
void ShopStore::touch(PlayerRecord& player) {
    if (!_group || !_group->touched.insert(&player).second) return;
    _group->players.emplace_back(&player, player);
}

template <class Value>
void ShopStore::_remember(std::unordered_map<std::string, std::optional<Value>>& before,
                          const std::unordered_map<std::string, Value>& table, const std::string& key) {
    // The first value wins, for the same reason as in touch(). A key that was absent is stored as
    // an empty optional, which tells _undo to erase it and tells _journal_record that an entry
    // found now is new.
    if (before.count(key) != 0) return;
    auto found = table.find(key);
    before.emplace(key, found == table.end() ? std::nullopt : std::optional<Value>(found->second));
}

void ShopStore::_remember_code(const std::string& code) {
    if (_group) _remember(_group->codes, _codes, code);
}

void ShopStore::_remember_click(const std::string& address) {
    if (_group) _remember(_group->clicks, _clicks, address);
}

void ShopStore::_remember_ssv(const std::string& transaction) {
    if (_group) _remember(_group->ssv, _ssv, transaction);
}

void ShopStore::_remember_rotation() {
    if (_group && !_group->rotation) _group->rotation = _rotation;
}

bool ShopStore::_must_write_whole() const {
    if (_whole_write_due || _journal.broken()) return true;
    // A journal that went missing or was replaced took acknowledged changes
    // with it, and a data file that went missing everything before them:
    // only the whole contents bring them back.
    if (!_journal.in_place()) return true;
    // exists() answers false when the status cannot be read, so that case also leads to a whole
    // write, which then reports the real error.
    std::error_code ignored;
    return !std::filesystem::exists(_path, ignored);
}

std::string ShopStore::commit_changes() {
    if (!_group) return "";
    // The group is taken out and closed first, so every return below leaves the store ready for
    // the next begin_changes.
    Before before = std::move(*_group);
    _group.reset();
    // Without a save() the old values are simply dropped and nothing is undone. A refused request
    // can leave a reset daily counter in memory this way; that is harmless, because the same reset
    // follows again from the stored day.
    if (!before.save_wanted || _path.empty()) return "";
    // Takes in a fold that has ended before the file size and the journals are looked at below.
    check_fold();
    std::string error = _load_error;
    if (error.empty()) {
        // Must be built before any undo, as it compares the old values with the tables as they
        // stand now.
        std::string record = _journal_record(before);
        bool whole = _must_write_whole();
        // Authentication touches the account on every request, so groups that end up with no
        // difference are normal and cost no write.
        if (record.empty() && !whole) return "";
        if (whole) {
            // Set before the write, so that if it fails the need for a whole write is remembered
            // even if the journal looks in place at the next commit.
            if (!_journal.in_place()) _whole_write_due = true;
            error = _write_whole();
        } else {
            // The ordinary path: one append for the whole group, however many requests it holds.
            error = _journal.append(record);
        }
    }
    if (error.empty()) {
        // The threshold grows with the data file: with no fixed setting and a file twice as large
        // as the default, the journals must reach the file's own size. Rewriting a large file is
        // thus spread over as many bytes of changes.
        size_t due_at =
            _sources.fold_bytes != 0 ? _sources.fold_bytes : std::max(DEFAULT_FOLD_BYTES, _file_bytes);
        // `!_fold` has to be tested first, because reading the size of _sealed is allowed only
        // when no thread is using it. A fold that cannot start does not fail the commit, whose
        // changes are already on disk.
        if (!_fold && _journal.bytes() + _sealed.bytes() >= due_at && monotonic_ms() >= _next_retry_ms)
            _start_fold();
        return "";
    }
    // From here on pointers to accounts created in this group are dead.
    _undo(before);
    ++_failed_saves;
    engine::print_error(ShopText::fill(SAVE_FAILED, _path));
    engine::log_warn(error);
    return error;
}

// The entries the group changed, as they are now; a removed entry is null.
// Empty when nothing differs from before.
std::string ShopStore::_journal_record(const Before& before) const {
    // The accounts in the data file's own form, written directly.
    std::string players;
    for (const auto& [player, was] : before.players) {
        // Skips accounts that were touched but came out equal. An account without an old value is
        // new and is written in any case.
        if (was && *was == *player) continue;
        players += players.empty() ? "" : ",";
        players += json_text(player->id) + ':';
        // The complete account, not the fields that changed: replay replaces the record, so
        // applying it twice gives the same result as once.
        player->append_json(players);
    }
    engine::Json record = engine::Json::object();
    if (before.rotation && !(*before.rotation == _rotation)) record["rotation"] = rotation_json(_rotation);
    auto changed = [](const auto& was, const auto& table, auto to_json) {
        engine::Json out = engine::Json::object();
        for (const auto& [key, old] : was) {
            auto now = table.find(key);
            bool present = now != table.end();
            // Unchanged means present both times with equal values, or absent both times. An entry
            // that was added and pruned within one group falls under the second case and leaves no
            // trace.
            if (present == old.has_value() && (!present || now->second == *old)) continue;
            out[key] = present ? to_json(now->second) : engine::Json();
        }
        return out;
    };
    engine::Json codes =
        changed(before.codes, _codes, [](const std::string& owner) { return engine::Json(owner); });
    engine::Json clicks = changed(before.clicks, _clicks, click_json);
    engine::Json ssv = changed(before.ssv, _ssv, [](int64_t at) { return engine::Json{{"at", at}}; });
    if (!codes.empty()) record["codes"] = std::move(codes);
    if (!clicks.empty()) record["clicks"] = std::move(clicks);
    if (!ssv.empty()) record["ssv"] = std::move(ssv);
    if (players.empty()) return record.empty() ? std::string() : engine::dump_json(record);
    std::string text = "{\"players\":{" + players + '}';
    if (!record.empty()) {
        std::string rest = engine::dump_json(record);
        // Cuts the outer braces off the second object to merge it into the first:
        // `{"codes":{"X":"a"}}` becomes `"codes":{"X":"a"}` and follows the players after a comma;
        // the final brace closes both.
        text += ',' + rest.substr(1, rest.size() - 2);
    }
    return text + '}';
}

void ShopStore::_undo(Before& before) {
    // Newest first: accounts made in the group are the last ones of the list.
    for (auto it = before.players.rbegin(); it != before.players.rend(); ++it) {
        auto& [player, was] = *it;
        if (was) {
            *player = std::move(*was);
        } else {
            // The index entry goes first because its key is read from the record that pop_back
            // destroys. Removing the last element hits the right account since _add_player appends
            // to the list and to the group in the same order.
            _by_id.erase(player->id);
            _players.pop_back();
        }
    }
    if (before.rotation) _rotation = std::move(*before.rotation);
    auto restore = [](auto& was, auto& table) {
        for (auto& [key, old] : was) {
            if (old)
                table.insert_or_assign(key, std::move(*old));
            else
                table.erase(key);
        }
    };
    restore(before.codes, _codes);
    restore(before.clicks, _clicks);
    restore(before.ssv, _ssv);
}

// Start-up: the journal's records over the data file, then one whole write
// so the journal starts empty. A journal that exists but cannot be read
// holds acknowledged changes: the store refuses to start rather than lose them.
std::string ShopStore::_replay_journal() {
    StoreJournal::Contents sealed, active;
    // Both journals are read before anything is applied, so a read error leaves the loaded
    // contents untouched.
    for (auto [journal, contents] : {std::pair{&_sealed, &sealed}, std::pair{&_journal, &active}}) {
        std::string error = journal->read(*contents);
        if (!error.empty())
            return "Loja: " + error + " A loja não vai começar sem as mudanças guardadas nele.";
    }
    // Everything up to the last mark that names this data file is in it already.
    struct Placed {
        const StoreJournal* file;
        const StoreJournal::Line* line;
    };
    std::vector<Placed> lines;
    // The sealed journal holds the older records. Since a later record overwrites an earlier one,
    // swapping these two loops would bring back outdated values.
    for (const auto& line : sealed.lines) lines.push_back({&_sealed, &line});
    for (const auto& line : active.lines) lines.push_back({&_journal, &line});
    // Index of the first line still to be applied. With the lines R1, R2, mark, R3 and a mark that
    // names the loaded file, it becomes 3 and only R3 is applied; if the mark names another file
    // it stays 0 and all three records are applied.
    size_t first = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const StoreJournal::Line& line = *lines[i].line;
        if (line.kind == StoreJournal::Line::Kind::FOLD_MARK && !_file_digest.empty() &&
            line.text == _file_digest)
            first = i + 1;
    }
    // Damage before `first` does not matter, as those changes are in the data file. The whole
    // remainder is checked before the first record is applied, so a refusal does not leave half a
    // replay behind.
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].line->kind == StoreJournal::Line::Kind::DAMAGED)
            return ShopText::fill(ShopText::fill(DAMAGED_JOURNAL, int64_t(lines[i].line->number)),
                                  lines[i].file->path());
    }
    _file_digest.clear();
    // Comes after the damage check, whose message says that no file was touched.
    engine::remove_stale_temps(_path);
    if (!_sealed.exists() && !_journal.exists()) return "";
    for (size_t i = first; i < lines.size(); ++i) {
        // Marks that name some other file are passed over here.
        if (lines[i].line->kind == StoreJournal::Line::Kind::RECORD)
            _apply_journal_record(lines[i].line->text);
    }
    // Both journals learn what was read before save() seals and appends to them.
    _sealed.adopt(sealed);
    _journal.adopt(active);
    // No group is open during start-up, so this writes the whole file. If it fails the store
    // starts all the same, and clearing the flag lets commits go on appending to the journal
    // instead of forcing a whole write each time.
    if (!save().empty()) {
        // Everything read is still in the journals: folds go on trying.
        _whole_write_due = false;
    }
    return "";
}

void ShopStore::_apply_journal_record(std::string_view text) {
    engine::Json record;
    if (!engine::parse_json_limited(text, MAX_FILE_BYTES, MAX_FILE_DEPTH, record) || !record.is_object())
        return;
    if (const engine::Json* players = engine::find_member(record, "players");
        players && players->is_object()) {
        for (const auto& [id, value] : players->items()) {
            if (!value.is_object()) continue;  // never wipe an account over a damaged record
            PlayerRecord player = PlayerRecord::from_json(id, value);
            // A known account is overwritten in place, which keeps the pointer in _by_id good.
            if (PlayerRecord* known = find_player(id))
                *known = std::move(player);
            else
                _add_player(std::move(player));
        }
    }
    if (const engine::Json* rotation = engine::find_member(record, "rotation");
        rotation && rotation->is_object())
        _rotation = read_rotation(*rotation);
    // Mirror of _journal_record: null removes the entry, any other value replaces it, and a value
    // the reader cannot use leaves the table as it is.
    auto apply = [&record](const char* name, auto& table, auto read) {
        const engine::Json* entries = engine::find_member(record, name);
        if (entries == nullptr || !entries->is_object()) return;
        for (const auto& [key, value] : entries->items()) {
            if (value.is_null())
                table.erase(key);
            else if (auto read_value = read(value))
                table.insert_or_assign(key, std::move(*read_value));
        }
    };
    apply("codes", _codes, [](const engine::Json& owner) {
        return owner.is_string() ? std::optional<std::string>(owner.get<std::string>()) : std::nullopt;
    });
    apply("clicks", _clicks, [](const engine::Json& click) {
        return click.is_object() ? std::optional<Click>(read_click(click)) : std::nullopt;
    });
    apply("ssv", _ssv, [](const engine::Json& entry) {
        // Yields a value even without a readable time, as load_text does, so the transaction stays
        // booked.
        return std::optional<int64_t>(WholeNumber::member(entry, "at", 0));
    });
}

// ---- the weekly shop --------------------------------------------------------

bool ShopStore::ensure_rotation() {
    int64_t week = Catalog::week_of(now());
    // Any other week triggers a roll, an earlier one too if the clock was set back, and so does an
    // empty list.
    if (_rotation.week == week && !_rotation.items.empty()) return false;
    // Must come before the move on the next line, which empties the list that would be remembered.
    _remember_rotation();
    _rotation.previous = std::move(_rotation.items);
    _rotation.items = Catalog::roll(_rng, _rotation.previous);
    _rotation.week = week;
    save();
    engine::print_line(
        ShopText::fill(ShopText::fill(ROTATION_LOG, week), ShopText::join(_rotation.items, ", ")));
    return true;
}

std::vector<std::string> ShopStore::shop_items() {
    ensure_rotation();
    return _rotation.items;
}

bool ShopStore::_is_current_shop(std::string_view item_id) {
    ensure_rotation();
    return std::find(_rotation.items.begin(), _rotation.items.end(), item_id) != _rotation.items.end();
}

ShopStore::Record ShopStore::shop_json() {
    ensure_rotation();
    int64_t week = Catalog::week_of(now());
    Record items = Record::array();
    for (size_t i = 0; i < _rotation.items.size(); ++i) {
        Record item = Catalog::item(_rotation.items[i]);
        if (item.empty()) continue;
        // Bound to the place in the rotation, not in the reply: if the first id yields no item, no
        // other one is featured in its stead.
        item["destaque"] = i == 0;
        items.push_back(std::move(item));
    }
    Record out = Record::object();
    out["semana"] = week;
    out["agora"] = now();
    out["troca_em"] = Catalog::week_end(week);
    out["itens"] = std::move(items);
    return out;
}

// ---- accounts ---------------------------------------------------------------

std::optional<std::string> ShopStore::_secure_hex(size_t bytes) {
    std::optional<std::string> raw = _sources.secure_bytes(bytes);
    // A short result counts as a failure, so no id or token is made from fewer random bytes than
    // asked for. The hex text is twice as long: 16 bytes give 32 characters.
    if (!raw || raw->size() != bytes) return std::nullopt;
    return engine::Sha256::to_hex(*raw);
}

PlayerRecord& ShopStore::_add_player(PlayerRecord record) {
    PlayerRecord& added = _players.emplace_back(std::move(record));
    _by_id[added.id] = &added;
    if (_group) {
        // Marks the account as known to the group. Otherwise a later touch() would add a second
        // entry, and the journal record would name the account twice.
        _group->touched.insert(&added);
        _group->players.emplace_back(&added, std::nullopt);
    }
    return added;
}

PlayerRecord* ShopStore::find_player(std::string_view id) {
    auto it = _by_id.find(std::string(id));
    return it == _by_id.end() ? nullptr : it->second;
}

// A code whose owner is no longer among the accounts is treated like an unknown one.
const PlayerRecord* ShopStore::code_owner(std::string_view code) const {
    auto owner = _codes.find(std::string(code));
    if (owner == _codes.end()) return nullptr;
    auto player = _by_id.find(owner->second);
    return player == _by_id.end() ? nullptr : player->second;
}

void ShopStore::_give_code(PlayerRecord& player) {
    if (!player.codigo.empty()) return;
    // The last index, since the range is drawn with both ends included: an alphabet of 32
    // characters would give 0 to 31.
    const auto alphabet_last = static_cast<int64_t>(Catalog::INVITE_ALPHABET.size()) - 1;
    std::string code;
    do {
        code.clear();
        for (int64_t i = 0; i < Catalog::INVITE_CODE_SIZE; ++i) {
            code += Catalog::INVITE_ALPHABET[static_cast<size_t>(_rng.randi_range(0, alphabet_last))];
        }
    } while (_codes.count(code) != 0);
    // Both old values are noted before the two changes, so an undo takes the code away from the
    // account and from the table alike.
    touch(player);
    _remember_code(code);
    player.codigo = code;
    _codes[code] = player.id;
}

// The invited player is paid at once. The inviter's share stays open through convite_pago until
// _settle_referral closes it. Callers must have touched the player, and must save afterwards.
void ShopStore::_link_inviter(PlayerRecord& player, const PlayerRecord& inviter) {
    player.convidado_por = inviter.id;
    player.convite_pago = false;
    player.moedas += Catalog::INVITED_COINS;
}

ShopStore::Record ShopStore::register_account(std::string_view address) {
    std::optional<std::string> id;
    // A taken id is cleared and drawn again; a source that fails ends the registration at once.
    // Both ways out return an empty record before anything in the store has changed.
    for (int attempt = 0; attempt < ID_ATTEMPTS && !id; ++attempt) {
        id = _secure_hex(ACCOUNT_ID_BYTES);
        if (!id) return Record::object();
        if (_by_id.count(*id) != 0) id.reset();
    }
    std::optional<std::string> token = _secure_hex(TOKEN_BYTES);
    if (!id || !token) return Record::object();

    PlayerRecord fresh;
    fresh.id = *id;
    fresh.token = token_hash(*token);
    fresh.moedas = Catalog::WELCOME_COINS;
    fresh.criado = now();
    PlayerRecord& player = _add_player(std::move(fresh));
    _give_code(player);

    Record reply = Record::object();
    reply["id"] = *id;
    reply["token"] = *token;
    auto click = address.empty() ? _clicks.end() : _clicks.find(std::string(address));
    if (click != _clicks.end()) {
        // Remembered and then moved out before the erase, which destroys the entry. The time limit
        // is checked here too, because _prune leaves old clicks in a small table.
        _remember_click(click->first);
        Click used = std::move(click->second);
        _clicks.erase(click);  // spent whether or not it pays
        const PlayerRecord* inviter = code_owner(used.code);
        // A click exactly as old as the limit still pays.
        if (now() - used.at <= Catalog::INVITE_CLICK_TTL && inviter != nullptr) {
            _link_inviter(player, *inviter);
            reply["ganhou_convite"] = Catalog::INVITED_COINS;
        }
    }
    // One save covers the account, its code and the spent click.
    save();
    return reply;
}

PlayerRecord* ShopStore::auth(std::string_view id, std::string_view token) {
    if (token.empty()) return nullptr;
    PlayerRecord* player = find_player(id);
    if (player == nullptr || !same_text(token_hash(token), player->token)) return nullptr;
    // Callers get a pointer they may change, so the old state is recorded before it is handed out.
    touch(*player);
    if (player->codigo.empty()) {
        _give_code(*player);
        save();
    }
    return player;
}

// Changes nothing, not even outdated counters; it works out what they mean at this moment.
ShopStore::Record ShopStore::account_json(const PlayerRecord& player) const {
    int64_t time = now();
    int64_t today = Catalog::day_of(time);
    int64_t period = Catalog::ad_period_of(time);
    // A count from an earlier period is worth 0. If the limit were 5, an account with 3 videos
    // would show 2 left in that period and 5 in the next, before watch_ad has reset anything.
    int64_t ads_seen = player.anuncio_periodo == period ? player.anuncios : 0;
    Record out = Record::object();
    out["moedas"] = player.moedas;
    out["inventario"] = player.inventario;
    out["bonus_disponivel"] = player.bonus_dia != today;
    out["bonus_em"] = Catalog::day_end(today);
    out["anuncios_restantes"] = std::max<int64_t>(0, Catalog::ADS_PER_PERIOD - ads_seen);
    out["anuncios_em"] = Catalog::ad_period_end(period);
    out["codigo"] = player.codigo;
    out["amigos"] = player.amigos;
    // The same limit as in redeem_invite, where an account exactly at the last second is still
    // accepted.
    out["pode_usar_convite"] =
        player.convidado_por.empty() && time - player.criado <= Catalog::INVITE_CODE_DAYS * Catalog::DAY;
    out["agora"] = time;
    return out;
}

ShopStore::Record ShopStore::refusal(const PlayerRecord& player, std::string_view message) const {
    Record out = account_json(player);
    out["sucesso"] = false;
    out["erro"] = message;
    return out;
}

// Ends an operation: callers make their other changes first, so that this one save carries them
// together with the coins.
ShopStore::Record ShopStore::credit(PlayerRecord& player, int64_t amount) {
    touch(player);
    player.moedas += amount;
    save();
    Record out = account_json(player);
    out["sucesso"] = true;
    out["ganhou"] = amount;
    return out;
}

// ---- coin operations --------------------------------------------------------

ShopStore::Record ShopStore::buy(PlayerRecord& player, std::string_view item_id) {
    touch(player);
    if (!Catalog::is_item(item_id)) return refusal(player, NO_ITEM);
    if (!_is_current_shop(item_id)) return refusal(player, NOT_IN_SHOP);
    if (player.owns(item_id)) return refusal(player, ALREADY_OWNED);
    int64_t price = Catalog::price_of(item_id);
    // The exact price is enough: 100 coins for an item of 100 leave 0.
    if (player.moedas < price) return refusal(player, NOT_ENOUGH_COINS);
    player.moedas -= price;
    player.inventario.emplace_back(item_id);
    save();
    Record out = account_json(player);
    out["sucesso"] = true;
    return out;
}

ShopStore::Record ShopStore::claim_bonus(PlayerRecord& player) {
    touch(player);
    int64_t today = Catalog::day_of(now());
    if (player.bonus_dia == today) return refusal(player, BONUS_TAKEN);
    // Set before credit() saves, so the day and the coins become durable together.
    player.bonus_dia = today;
    return credit(player, Catalog::DAILY_BONUS);
}

ShopStore::Record ShopStore::reward_match(PlayerRecord& player, bool won) {
    touch(player);
    int64_t time = now();
    int64_t today = Catalog::day_of(time);
    if (player.partidas_dia != today) {
        player.partidas_dia = today;
        player.partidas = 0;
    }
    int64_t amount = won ? Catalog::MATCH_WIN_COINS : Catalog::MATCH_LOSS_COINS;
    if (player.partidas >= Catalog::MATCH_REWARDS_PER_DAY) return refusal(player, MATCH_LIMIT);
    // A match that comes exactly after the minimum gap counts. Refusals up to here do not move
    // ultima_partida, so they do not extend the wait.
    if (time - player.ultima_partida < Catalog::MATCH_MIN_GAP) return refusal(player, MATCH_TOO_FAST);
    player.partidas += 1;
    player.ultima_partida = time;
    // Placed after the refusals, so the inviter is paid for a match that really earned coins, and
    // before credit(), whose save then covers both accounts.
    _settle_referral(player);
    return credit(player, amount);
}

void ShopStore::_settle_referral(PlayerRecord& player) {
    if (player.convidado_por.empty() || player.convite_pago) return;
    // Settled from here on, whether or not the inviter can be paid.
    player.convite_pago = true;
    PlayerRecord* inviter = find_player(player.convidado_por);
    if (inviter == nullptr) return;
    // The caller touched the player, not the inviter, who needs an old value of their own for an
    // undo.
    touch(*inviter);
    int64_t today = Catalog::day_of(now());
    if (inviter->convites_dia != today) {
        inviter->convites_dia = today;
        inviter->convites_hoje = 0;
    }
    // Over the daily limit the inviter gets neither coins nor a friend added, and the referral
    // stays settled. If the limit were 5, the fifth friend of the day would pay and the sixth
    // would not.
    if (inviter->convites_hoje >= Catalog::REFERRALS_PER_DAY) return;
    inviter->convites_hoje += 1;
    inviter->amigos += 1;
    inviter->moedas += Catalog::REFERRAL_COINS;
}

ShopStore::Record ShopStore::watch_ad(PlayerRecord& player) {
    touch(player);
    int64_t time = now();
    int64_t period = Catalog::ad_period_of(time);
    if (player.anuncio_periodo != period) {
        player.anuncio_periodo = period;
        player.anuncios = 0;
    }
    if (player.anuncios >= Catalog::ADS_PER_PERIOD) {
        return refusal(player, ShopText::fill(AD_LIMIT, Catalog::ADS_PER_PERIOD));
    }
    if (time - player.ultimo_anuncio < Catalog::AD_MIN_GAP) return refusal(player, AD_TOO_FAST);
    // ad_verified adds to this stock and each paid video takes one from it. With none in stock the
    // reply carries "pendente", so the client can tell waiting for a confirmation from a real
    // refusal.
    if (player.anuncios_ok <= 0) {
        Record out = refusal(player, AD_PENDING);
        out["pendente"] = true;
        return out;
    }
    player.anuncios_ok -= 1;
    player.anuncios += 1;
    player.ultimo_anuncio = time;
    return credit(player, Catalog::AD_COINS);
}

template <class Table, class Remember>
void ShopStore::_prune(Table& table, int64_t lifetime, Remember remember) {
    // Below this size the table is not scanned and expired entries stay, so whoever reads one has
    // to check its age.
    if (table.size() < PRUNE_AT) return;
    int64_t time = now();
    for (auto entry = table.begin(); entry != table.end();) {
        if (time - at_of(entry->second) <= lifetime) {
            ++entry;
            continue;
        }
        // Called while the key still exists; the erase below destroys it.
        remember(entry->first);
        entry = table.erase(entry);
    }
}

bool ShopStore::ad_verified(std::string_view user_id, std::string_view transaction_id) {
    PlayerRecord* player = find_player(user_id);
    if (player == nullptr || transaction_id.empty()) return false;
    std::string transaction(transaction_id);
    if (_ssv.count(transaction) != 0) return false;
    _remember_ssv(transaction);
    _ssv[transaction] = now();
    // The entry just added has age 0 and therefore survives its own clean-up.
    _prune(_ssv, Catalog::DAY, [this](const std::string& key) { _remember_ssv(key); });
    touch(*player);
    // At the limit a further confirmation adds nothing, yet its transaction is booked and the call
    // still returns true.
    player->anuncios_ok = std::min(player->anuncios_ok + 1, Catalog::ADS_PER_PERIOD);
    save();
    return true;
}

// ---- invites ----------------------------------------------------------------

bool ShopStore::invite_click(std::string_view code, std::string_view address) {
    std::string normalized = ShopText::normalize_code(code);
    if (address.empty() || code_owner(normalized) == nullptr) return false;
    std::string key(address);
    _remember_click(key);
    // One click per address: a newer one replaces the older, and register_account uses it up when
    // an account is created from that address.
    _clicks[key] = {normalized, now()};
    _prune(_clicks, Catalog::INVITE_CLICK_TTL, [this](const std::string& entry) { _remember_click(entry); });
    save();
    return true;
}

ShopStore::Record ShopStore::redeem_invite(PlayerRecord& player, std::string_view code) {
    touch(player);
    std::string normalized = ShopText::normalize_code(code);
    const PlayerRecord* inviter = code_owner(normalized);
    if (!player.convidado_por.empty()) return refusal(player, INVITE_USED);
    if (now() - player.criado > Catalog::INVITE_CODE_DAYS * Catalog::DAY) {
        return refusal(player, ShopText::fill(INVITE_TOO_LATE, Catalog::INVITE_CODE_DAYS));
    }
    if (inviter == nullptr) return refusal(player, INVITE_UNKNOWN);
    if (inviter->id == player.id) return refusal(player, INVITE_OWN);
    // If A invited B, B's record names A, and A is refused when trying to redeem B's code.
    if (inviter->convidado_por == player.id) return refusal(player, INVITE_CIRCULAR);
    // Adds the coins itself, which is why the reply is built here and not by credit(), which would
    // pay a second time.
    _link_inviter(player, *inviter);
    save();
    Record out = account_json(player);
    out["sucesso"] = true;
    out["ganhou"] = Catalog::INVITED_COINS;
    return out;
}

}  // namespace tarku
