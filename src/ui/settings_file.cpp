/*
 * Runs the read, change and write of a settings file as one chain, where an empty string means go
 * on and the first error stops the rest. update() loads through read_for_update(), passes the
 * loaded keys to the caller's function and saves the result.
 */
#include "src/ui/settings_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/io/io_error.hpp"

namespace tarku {

namespace {

constexpr std::string_view NOT_SAVED = "Configurações não salvas: ";

enum class Found { NOTHING, REGULAR_FILE, OTHER };

// stat() follows symbolic links, so a link to a regular file counts as one. Only ENOENT means
// there is no file; another failure is OTHER with its errno, and a directory is OTHER with EISDIR.
Found look_at(const std::string& path, int& error_number) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error_number = errno;
        return errno == ENOENT ? Found::NOTHING : Found::OTHER;
    }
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

}  // namespace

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
    std::string error = out.load(path);
    if (error.empty()) return "";
    // Whatever a failed load left in `out` must not be saved later as if it were the whole file.
    out.clear();
    return move_aside(path, error);
}

std::string SettingsFile::update(const std::string& path, const SetKeys& set_keys) {
    engine::ConfigFile file;
    std::string error = read_for_update(path, file);
    // A refusal here skips save(), so the keys already set in `file` are dropped with it.
    if (error.empty()) error = set_keys(file);
    if (error.empty()) error = file.save(path);
    if (!error.empty()) engine::log_error(std::string(NOT_SAVED) + error);
    return error;
}

}  // namespace tarku
