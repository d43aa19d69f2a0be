#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "src/net/update_manifest.hpp"

namespace engine {
class FileOps;
class HttpClient;
struct HttpResponse;
}  // namespace engine

namespace tarku {

// The Windows build's self-update: asks the download site for its manifest,
// and on request downloads the archive, checks its digest, takes the new
// executable out and swaps it for the running one, then starts it.
//
// The swap is Windows behaviour, imitated on POSIX so every step runs and is
// tested here: Windows lets a running executable be renamed but not deleted,
// hence the ".old" file that the next start deletes. On POSIX the ".new" file
// takes the permission bits of the file it replaces, so it can run.
//
// Everything runs on the main thread: the HTTP client's results arrive in
// process(), which also reads the download's progress once a frame. Freeing
// the updater cancels its transfer and drops its callbacks.
class Updater : public engine::Node {
public:
    static constexpr std::string_view EXE_IN_ZIP = "Tarku.exe";
    static constexpr std::string_view WRITE_TEST_FILE = ".tarku_write_test";
    static constexpr std::string_view ARCHIVE_FILE = "Tarku.update.zip";
    static constexpr std::string_view NEW_SUFFIX = ".new";
    static constexpr std::string_view OLD_SUFFIX = ".old";
    // On the same site as the outdated-build text of the room service.
    static constexpr std::string_view UPDATE_URL = "https://tarku.app/downloads/latest.json";
    static constexpr double CHECK_TIMEOUT = 8.0;
    // Far above any build; an entry claiming more is no executable of ours.
    static constexpr size_t MAX_EXE_BYTES = size_t(1) << 30;
    static constexpr int64_t BYTES_PER_MB = 1048576;

    static constexpr std::string_view MSG_DOWNLOADING = "Baixando atualização...";
    static constexpr std::string_view MSG_CHECKING_FILE = "Conferindo o arquivo...";
    static constexpr std::string_view MSG_DONE = "Atualizado! Abrindo a versão nova...";
    static constexpr std::string_view MSG_NO_PERMISSION =
        "Sem permissão para atualizar nesta pasta. Baixe de novo pelo site.";
    static constexpr std::string_view MSG_DOWNLOAD_NOT_STARTED = "Não foi possível baixar a atualização.";
    static constexpr std::string_view MSG_CORRUPTED = "O arquivo baixado veio corrompido. Tente de novo.";
    static constexpr std::string_view MSG_CANNOT_OPEN = "Não foi possível abrir a atualização.";
    static constexpr std::string_view MSG_CANNOT_WRITE = "Não foi possível gravar a atualização.";
    static constexpr std::string_view MSG_SWAP_IN_USE = "Não foi possível trocar o jogo (ele está aberto duas vezes?).";
    static constexpr std::string_view MSG_SWAP_FAILED = "Não foi possível trocar o jogo.";
    static constexpr std::string_view MSG_NOT_RESTARTED =
        "O jogo foi atualizado, mas a versão nova não abriu. Abra o jogo de novo.";

    Updater();
    ~Updater() override;

    // The executable to replace; the running one unless set before ready().
    std::string exe_path;
    // Start the new build and quit after a successful swap.
    bool restart_after = false;
    // The last manifest a check accepted.
    std::optional<UpdateManifest> latest;

    bool busy() const { return _busy; }
    // A manifest request is in flight.
    bool checking() const { return _check_id != 0; }

    engine::Signal<int> update_available;
    engine::Signal<std::string> progress;
    engine::Signal<std::string> failed;

#if defined(_WIN32)
    static constexpr bool WINDOWS_BUILD = true;
#else
    static constexpr bool WINDOWS_BUILD = false;
#endif
    // The release build (CMake's Release configuration, what `make build` and
    // `make run` give players), as opposed to a development or test build.
    static bool released_build();
    // The released Windows build with a display; nowhere else does the menu use the updater.
    static bool supported();
    static constexpr bool supported_on(bool windows, bool released, bool display) {
        return windows && released && display;
    }

    // Deletes what an earlier update left beside the executable.
    void cleanup();
    void check(const std::string& url = std::string(UPDATE_URL));
    void install();

    // Tests swap in a file layer that fails on purpose; null restores the real one.
    void set_file_ops(engine::FileOps* ops);

    // The manifest must come from https (its certificate checked), or from
    // plain http on this machine only.
    static bool manifest_url_allowed(std::string_view url);
    // "Baixando: %d de %d MB", whole megabytes cut down.
    static std::string download_text(int64_t received, int64_t total);
    // Writes `bytes` to `path` with the permission bits of `like_path`,
    // checking every write, the flush and the final size. On any failure the
    // file is deleted and false comes back.
    static bool write_new_executable(const std::string& path, std::string_view bytes, const std::string& like_path);

    std::string folder() const;
    std::string archive_path() const;
    std::string new_path() const { return exe_path + std::string(NEW_SUFFIX); }
    std::string old_path() const { return exe_path + std::string(OLD_SUFFIX); }

    void ready() override;
    void process(double delta) override;

private:
    engine::HttpClient& _http();
    void _resolve_exe_path();
    bool _folder_writable() const;
    void _on_manifest(const engine::HttpResponse& response);
    void _on_archive(const engine::HttpResponse& response);
    void _install_archive();
    bool _swap();
    void _restart();
    void _report_download_progress();
    void _cancel_check();
    void _fail(std::string_view reason);

    std::unique_ptr<engine::HttpClient> _client;
    engine::FileOps* _files;
    bool _busy = false;
    uint64_t _check_id = 0;
    uint64_t _download_id = 0;
    std::string _last_progress;
};

}  // namespace tarku
