/*
 * Locates files relative to the running executable and launches another program detached from this
 * one. executable_path() asks the system anew on each call, and the helpers built on it turn an
 * empty answer into the working folder. Launch results travel as text: empty for success, a
 * file_error message otherwise.
 */
#include "engine/io/program.hpp"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "engine/io/io_error.hpp"

extern char** environ;

namespace engine {

std::string executable_path() {
    std::error_code error;
    std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : own.string();
}

std::string executable_folder() {
    const std::string own = executable_path();
    if (own.empty()) return ".";
    return std::filesystem::path(own).parent_path().string();
}

std::string beside_executable(std::string_view relative) {
    const std::string own = executable_path();
    if (own.empty()) return std::string(relative);
    // Joining follows std::filesystem rules, so an absolute `relative` replaces the folder instead
    // of being appended to it.
    return (std::filesystem::path(own).parent_path() / relative).string();
}

std::string shipped_folder(std::string_view name, const std::string& program_folder,
                           const std::string& fallback_folder) {
    const std::filesystem::path beside = std::filesystem::path(program_folder) / name;
    const std::filesystem::path fallback = std::filesystem::path(fallback_folder) / name;
    std::error_code error;
    if (std::filesystem::is_directory(beside, error)) return beside.string();
    // With an empty fallback_folder the joined path would be just `name`, looked up in the working
    // folder; the first test rules that out.
    if (!fallback_folder.empty() && std::filesystem::is_directory(fallback, error)) return fallback.string();
    return beside.string();
}

std::string start_program(const std::string& path, int* pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return file_error("Não foi possível abrir", path, errno);
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return file_error("Não foi possível abrir", path, errno);
    }
    // Standard streams stay; every other descriptor closes in the child.
    int failure = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Later steps run only while `failure` is 0, so the first error code survives to the report
    // and both destroy calls below still run.
    if (failure == 0) failure = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    // posix_spawn returns its error code rather than setting errno, and does no PATH search.
    if (failure == 0) failure = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) return file_error("Não foi possível abrir", path, failure);
    if (pid) *pid = int(child);
    return "";
}

}  // namespace engine
