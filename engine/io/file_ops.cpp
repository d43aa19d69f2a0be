/*
 * Thin wrappers over the system calls that delete, rename and look up a path, with the outcome
 * given as a bool.
 */
#include "engine/io/file_ops.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace engine {

bool FileOps::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool FileOps::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// lstat does not follow links, so a dangling link still counts.
bool FileOps::exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

FileOps& FileOps::real() {
    static FileOps ops;
    return ops;
}

}  // namespace engine
