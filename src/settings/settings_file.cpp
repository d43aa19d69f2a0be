/*
 * Gives reading and writing two different answers to a damaged settings file. read() takes what it
 * can and leaves the rest out, while update() reads the file afresh, lets the caller set its keys
 * over what was there, and saves the whole. Before that save, whatever could not be read is put
 * under a ".bad" name; if that fails, the update ends with the old file left in place.
 */
#include "src/settings/settings_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <map>

#include "engine/core/log.hpp"
#include "engine/io/atomic_file.hpp"
#include "engine/io/io_error.hpp"

namespace tarku {

namespace {

constexpr std::string_view NOT_SAVED = "Configurações não salvas: ";

enum class Found { NOTHING, REGULAR_FILE, OTHER };

Found look_at(const std::string& path, int& error_number) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error_number = errno;
        // Only ENOENT means there is no file. Any other failure, such as a denied directory, must
        // not pass as an empty start, or an update would write over settings it could not see.
        return errno == ENOENT ? Found::NOTHING : Found::OTHER;
    }
    // EISDIR serves for every kind that is not a regular file, so the caller has an errno to
    // report.
    error_number = S_ISREG(info.st_mode) ? 0 : EISDIR;
    return S_ISREG(info.st_mode) ? Found::REGULAR_FILE : Found::OTHER;
}

// rename() replaces an older ".bad" file in one step.
std::string move_aside(const std::string& path, const std::string& why) {
    const std::string aside = path + std::string(SettingsFile::BAD_SUFFIX);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        return engine::file_error("Não foi possível separar o arquivo ilegível", path, errno) + " (" + why +
               ")";
    }
    engine::log_warn("Arquivo de configurações ilegível guardado como \"" + aside + "\": " + why);
    return "";
}

// Three services read the file at start and each write reads it again until
// the first one mends it: the bad lines of one text are reported once.
void warn_skipped(const std::string& path, std::string_view text, const std::vector<std::string>& skipped) {
    // Allocated once and never deleted, so it outlives static destruction and can be used until
    // exit.
    static auto* reported = new std::map<std::string, std::string>();  // path -> text last reported
    if (skipped.empty()) return;
    auto [it, first] = reported->try_emplace(path, text);
    if (!first && it->second == text) return;
    it->second = text;
    for (const std::string& problem : skipped)
        engine::log_warn("\"" + path + "\": " + problem + " A linha foi ignorada.");
}

// The write that follows drops the lines that did not read; the copy keeps them.
std::string keep_copy(const std::string& path, std::string_view bytes, size_t skipped_lines) {
    const std::string aside = path + std::string(SettingsFile::BAD_SUFFIX);
    std::string error = engine::write_file_atomic(aside, bytes);
    if (!error.empty()) return error;
    engine::log_warn("Cópia do arquivo de configurações guardada como \"" + aside + "\" (" +
                     std::to_string(skipped_lines) + (skipped_lines == 1 ? " linha ilegível)" : " linhas ilegíveis)"));
    return "";
}

}  // namespace

void SettingsFile::read(const std::string& path, engine::ConfigFile& out) {
    out.clear();
    int error_number = 0;
    std::string text;
    // No error is returned: a missing or unreadable file leaves `out` empty, and the caller's
    // defaults apply.
    if (look_at(path, error_number) != Found::REGULAR_FILE) return;
    if (!engine::read_file(path, engine::ConfigFile::MAX_FILE_BYTES, text).empty()) return;
    warn_skipped(path, text, out.parse_readable(text));
}

std::string SettingsFile::read_for_update(const std::string& path, engine::ConfigFile& out) {
    out.clear();
    int error_number = 0;
    switch (look_at(path, error_number)) {
        case Found::NOTHING:
            return "";
        case Found::OTHER:
            return engine::file_error("Não foi possível ler", path, error_number);
        case Found::REGULAR_FILE:
            break;
    }
    std::string text;
    std::string error = engine::read_file(path, engine::ConfigFile::MAX_FILE_BYTES, text);
    // After a successful rename the error is empty and so is `out`, so the update goes on and
    // writes a new file.
    if (!error.empty()) return move_aside(path, error);
    const std::vector<std::string> skipped = out.parse_readable(text);
    if (skipped.empty()) return "";
    warn_skipped(path, text, skipped);
    error = keep_copy(path, text, skipped.size());
    // Without a copy the skipped lines exist only in the original, so the error stops update()
    // before it saves.
    if (!error.empty()) out.clear();
    return error;
}

std::string SettingsFile::update(const std::string& path, const SetKeys& set_keys) {
    engine::ConfigFile file;
    std::string error = read_for_update(path, file);
    if (error.empty()) error = set_keys(file);
    if (error.empty()) error = file.save(path);
    if (!error.empty()) engine::log_error(std::string(NOT_SAVED) + error);
    return error;
}

}  // namespace tarku
