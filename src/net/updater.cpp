/*
 * Carries an update from the manifest request to the swapped executable as a chain of callbacks:
 * check() leads to _on_manifest(), which fills latest; install() leads to _on_archive(),
 * _install_archive(), _swap() and, if asked, _restart(). The transfers advance when process()
 * polls the client. _busy spans an install and keeps out both a second install and a new check,
 * while _check_id and _download_id name the request in flight, zero meaning none. A failed install
 * is reported through the failed signal; a failed check stays silent.
 */
#include "src/net/updater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/crypto/sha256.hpp"
#include "engine/http/http_client.hpp"
#include "engine/io/atomic_file.hpp"
#include "engine/io/file_ops.hpp"
#include "engine/io/program.hpp"
#include "engine/io/zip_reader.hpp"
#include "src/net/net.hpp"

namespace tarku {

namespace {

// The unsigned char parameter matters: tolower() on a negative char is undefined. Digests pass
// through here as well, so one written in capital hex still matches.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Expects the output of plain_host(): lower case, with the brackets kept around IPv6. Demanding
// digits and exactly three dots refuses a DNS name that merely begins with 127. and goes on in
// letters.
bool is_loopback_host(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return dots == 3;
}

// The host of "scheme://host[:port]/...", or nothing when the authority holds
// anything but plain host characters (user names, escapes, back-slashes are
// how an address hides a second host).
std::optional<std::string> plain_host(std::string_view url, size_t scheme_length) {
    std::string_view rest = url.substr(scheme_length);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    for (char c : authority)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
            return std::nullopt;
    // The colons inside an IPv6 literal are not port separators, so the cut is made at the
    // bracket. Other hosts are cut at the first colon, LOCALHOST:8080 giving localhost.
    if (authority.starts_with("[")) {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(authority.substr(0, close + 1));
    }
    return lower_ascii(authority.substr(0, authority.find(':')));
}

std::string format_text(std::string_view pattern, std::string_view value) {
    std::string out(pattern);
    size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace

Updater::Updater() : engine::Node("Updater"), _files(&engine::FileOps::real()) {}

Updater::~Updater() {
    // Stops the transfers (a partial archive is deleted) before any callback could run.
    _client.reset();
}

bool Updater::released_build() {
#if defined(TARKU_RELEASE_BUILD)
    return true;
#else
    return false;
#endif
}

bool Updater::supported() {
    const engine::App* app = engine::App::get();
    return supported_on(WINDOWS_BUILD, released_build(), app != nullptr && app->has_display());
}

// The updater does not own the layer, so it must outlive its use here. Only remove and rename go
// through it; exists() is called statically and bypasses it.
void Updater::set_file_ops(engine::FileOps* ops) { _files = ops ? ops : &engine::FileOps::real(); }

bool Updater::manifest_url_allowed(std::string_view url) {
    std::string scheme = lower_ascii(url.substr(0, std::min<size_t>(url.size(), 8)));
    if (scheme.starts_with("https://")) return plain_host(url, 8).has_value();
    if (!scheme.starts_with("http://")) return false;
    std::optional<std::string> host = plain_host(url, 7);
    return host && is_loopback_host(*host);
}

// With 5500000 of 10485760 bytes this gives "Baixando: 5 de 10 MB".
std::string Updater::download_text(int64_t received, int64_t total) {
    return "Baixando: " + std::to_string(received / BYTES_PER_MB) + " de " + std::to_string(total / BYTES_PER_MB) +
           " MB";
}

bool Updater::write_new_executable(const std::string& path, std::string_view bytes, const std::string& like_path) {
    bool written = engine::write_file_atomic(path, bytes).empty();
    struct stat like {};
    // The mask drops the file type from st_mode and keeps the permission and special bits. If
    // like_path cannot be read, the bits from the write stay and that is no failure.
    if (written && ::stat(like_path.c_str(), &like) == 0) written = ::chmod(path.c_str(), like.st_mode & 07777) == 0;
    struct stat result {};
    written = written && ::stat(path.c_str(), &result) == 0 && S_ISREG(result.st_mode) &&
              uint64_t(result.st_size) == bytes.size();
    // A short file would be swapped in and the game would no longer start.
    if (!written) ::unlink(path.c_str());
    return written;
}

// A bare file name has no parent, and "." keeps the paths built from this from starting at the
// root folder.
std::string Updater::folder() const {
    std::string parent = std::filesystem::path(exe_path).parent_path().string();
    return parent.empty() ? "." : parent;
}

std::string Updater::archive_path() const { return folder() + "/" + std::string(ARCHIVE_FILE); }

void Updater::ready() { _resolve_exe_path(); }

void Updater::_resolve_exe_path() {
    if (exe_path.empty()) exe_path = engine::executable_path();
}

engine::HttpClient& Updater::_http() {
    if (!_client) _client = std::make_unique<engine::HttpClient>();
    return *_client;
}

void Updater::process(double) {
    if (!_client) return;
    // Read before poll(), which can run _on_archive() and clear the download id.
    _report_download_progress();
    _client->poll();
}

void Updater::cleanup() {
    _resolve_exe_path();
    // With no path, old_path() would be just ".old" and the removals would hit the current folder.
    if (exe_path.empty()) return;
    for (const std::string& path : {old_path(), new_path(), archive_path()})
        if (engine::FileOps::exists(path)) _files->remove(path);
}

void Updater::check(const std::string& url) {
    if (_busy || _check_id != 0) return;
    if (!manifest_url_allowed(url)) return;
    engine::HttpRequest request;
    request.url = url;
    request.timeout_s = CHECK_TIMEOUT;
    request.max_body = UpdateManifest::MAX_BYTES;
    // The client never follows an https address down to http.
    request.follow_redirects = lower_ascii(url).starts_with("https://");
    engine::HttpClient::Started started =
        _http().start(std::move(request), [this](const engine::HttpResponse& r) { _on_manifest(r); }, this);
    _check_id = started.id;
}

void Updater::_on_manifest(const engine::HttpResponse& response) {
    _check_id = 0;
    if (_busy || !response.completed() || response.status != 200) return;
    std::optional<UpdateManifest> manifest = UpdateManifest::parse(response.body);
    if (!manifest) return;
    // Kept even when it is not newer; only a higher version is announced.
    latest = std::move(manifest);
    if (latest->version > Net::VERSION) update_available.emit(latest->version);
}

void Updater::_cancel_check() {
    if (_check_id != 0 && _client) _client->cancel(_check_id);
    _check_id = 0;
}

// Creates a real file because permission bits alone do not tell whether a write will succeed, for
// instance on a read-only mount.
bool Updater::_folder_writable() const {
    std::string probe = folder() + "/" + std::string(WRITE_TEST_FILE);
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

void Updater::install() {
    if (_busy || !latest) return;
    _resolve_exe_path();
    // Tested before the download, so the player does not wait for an archive that cannot be
    // installed. The signal is emitted directly because _busy is not set yet and there is nothing
    // for _fail() to undo.
    if (exe_path.empty() || !_folder_writable()) {
        failed.emit(std::string(MSG_NO_PERMISSION));
        return;
    }
    // One request at a time: a check still running would only race the install.
    _cancel_check();
    _busy = true;
    _last_progress.clear();
    progress.emit(std::string(MSG_DOWNLOADING));
    engine::HttpRequest request;
    request.url = latest->zip;
    request.download_path = archive_path();
    request.max_body = 0;
    // Download sites hand archives on to mirrors; the digest decides what is accepted.
    request.follow_redirects = true;
    engine::HttpClient::Started started =
        _http().start(std::move(request), [this](const engine::HttpResponse& r) { _on_archive(r); }, this);
    if (!started) {
        engine::log_warn("atualização: " + started.error);
        _fail(MSG_DOWNLOAD_NOT_STARTED);
        return;
    }
    _download_id = started.id;
}

void Updater::_report_download_progress() {
    if (_download_id == 0) return;
    std::optional<engine::HttpProgress> now = _client->progress(_download_id);
    if (!now || now->total < 0) return;
    std::string text = download_text(now->received, now->total);
    // process() comes round every frame, but the text changes only with a whole megabyte, so
    // repeats are dropped.
    if (text == _last_progress) return;
    _last_progress = text;
    progress.emit(text);
}

void Updater::_on_archive(const engine::HttpResponse& response) {
    _download_id = 0;
    if (!response.completed() || response.status != 200) {
        char text[128];
        std::snprintf(text, sizeof text, "O download da atualização falhou (%d/%d).", response.result, response.status);
        _fail(text);
        return;
    }
    _install_archive();
}

// The order carries the checks: the digest is compared before the archive is opened, and the
// running executable is touched only after the new one is fully written beside it. Every early
// return has gone through _fail(), here or in _swap(), which ends the busy state.
void Updater::_install_archive() {
    progress.emit(std::string(MSG_CHECKING_FILE));
    std::optional<std::string> digest = engine::Sha256::file_digest(archive_path());
    if (!digest || engine::Sha256::to_hex(*digest) != lower_ascii(latest->sha256)) {
        _fail(MSG_CORRUPTED);
        return;
    }
    std::optional<std::string> exe;
    {
        // This block ends the reader's life before the archive is removed below; Windows normally
        // refuses to delete a file that is still open.
        engine::ZipReader archive;
        if (!archive.open(archive_path()).empty()) {
            _fail(MSG_CANNOT_OPEN);
            return;
        }
        exe = archive.read_entry(EXE_IN_ZIP, MAX_EXE_BYTES);
    }
    if (!exe || exe->empty()) {
        _fail(format_text("A atualização não tem o %s.", EXE_IN_ZIP));
        return;
    }
    if (!write_new_executable(new_path(), *exe, exe_path)) {
        _fail(MSG_CANNOT_WRITE);
        return;
    }
    if (!_swap()) return;
    _files->remove(archive_path());
    _busy = false;
    progress.emit(std::string(MSG_DONE));
    if (restart_after) _restart();
}

// Two renames, with no file at exe_path between them. If the second fails, the first is undone so
// that the game can still be started; the message goes out after that attempt.
bool Updater::_swap() {
    if (engine::FileOps::exists(old_path())) _files->remove(old_path());
    if (!_files->rename(exe_path, old_path())) {
        _fail(MSG_SWAP_IN_USE);
        return false;
    }
    if (!_files->rename(new_path(), exe_path)) {
        _files->rename(old_path(), exe_path);
        _fail(MSG_SWAP_FAILED);
        return false;
    }
    return true;
}

void Updater::_restart() {
    std::string error = engine::start_program(exe_path);
    if (!error.empty()) {
        // Quitting now would close the game with nothing in its place.
        engine::log_error("atualização: " + error);
        failed.emit(std::string(MSG_NOT_RESTARTED));
        return;
    }
    if (engine::SceneTree* t = tree()) t->quit();
}

// State is cleared before the signal, so a listener may call install() again straight from its
// handler.
void Updater::_fail(std::string_view reason) {
    _busy = false;
    _download_id = 0;
    if (engine::FileOps::exists(archive_path())) _files->remove(archive_path());
    failed.emit(std::string(reason));
}

}  // namespace tarku
