/*
 * Works out the per-user data folder and turns vetted file names into paths inside it. The base
 * folder comes from the environment, then the password database, then the working folder.
 * user_path() checks the name first, so a refused one neither creates the folder nor yields a
 * path.
 */
#include "engine/io/user_data.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/io/json_util.hpp"

namespace engine {

namespace {

constexpr std::string_view APP_FOLDER = "tarku";

// A usable value of an environment variable: set, not empty, absolute.
std::string absolute_env(const char* name) {
    const char* value = std::getenv(name);
    // The first-character test also rejects an empty value, whose first character is the
    // terminator.
    if (value == nullptr || value[0] != '/') return "";
    return value;
}

std::string home_dir() {
    std::string home = absolute_env("HOME");
    if (!home.empty()) return home;
    const passwd* entry = ::getpwuid(::getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') return entry->pw_dir;
    return ".";
}

std::string data_home() {
    std::string xdg = absolute_env("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg;
    return home_dir() + "/.local/share";
}

}  // namespace

std::string user_data_dir() {
    std::string dir = data_home();
    // back() needs a non-empty string, which data_home() guarantees. A base of "/srv/data/" gives
    // "/srv/data/tarku", without a doubled slash.
    if (dir.back() != '/') dir += '/';
    dir += APP_FOLDER;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) log_warn("Pasta de dados \"" + dir + "\" não pôde ser criada: " + error.message());
    return dir;
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    // The explicit length 3 keeps the NUL in the search set; a view built from the literal alone
    // would stop before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string user_path(std::string_view name) {
    if (!is_plain_file_name(name)) {
        // Quoted as JSON, so control characters in a hostile name stay visible and harmless.
        log_error("Nome de arquivo recusado na pasta de dados: " + dump_json(Json(std::string(name))));
        return "";
    }
    return user_data_dir() + "/" + std::string(name);
}

}  // namespace engine
