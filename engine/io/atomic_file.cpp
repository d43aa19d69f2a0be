#include "engine/io/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>

#include "engine/io/fault_point.hpp"
#include "engine/io/io_error.hpp"

namespace engine {

namespace {

constexpr int TEMP_NAME_ATTEMPTS = 16;

struct SplitPath {
    std::string folder;  // "." when the path has no folder part
    std::string name;
};

SplitPath split_path(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    if (slash == 0) return {"/", path.substr(1)};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// A name no other writer (thread or process) picks at the same moment.
std::string temp_name_for(const SplitPath& target) {
    static std::atomic<uint64_t> counter{0};
    static thread_local std::mt19937_64 noise{std::random_device{}()};
    return target.folder + "/." + target.name + ".tmp." + std::to_string(::getpid()) + "." +
           std::to_string(counter.fetch_add(1)) + "." + std::to_string(noise() & 0xffffffu);
}

// "<pid>.<counter>.<noise>": the tail of a name from temp_name_for.
bool is_temp_suffix(std::string_view tail) {
    int numbers = 0;
    bool in_number = false;
    for (char c : tail) {
        if (c >= '0' && c <= '9') {
            if (!in_number) ++numbers;
            in_number = true;
        } else if (c == '.' && in_number) {
            in_number = false;
        } else {
            return false;
        }
    }
    return numbers == 3 && in_number;
}

// Opens a fresh temporary file; fd < 0 and errno set when it cannot.
int create_temp(const SplitPath& target, std::string& temp_path) {
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
        temp_path = temp_name_for(target);
        int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes everything, resuming after signals and short writes; false with errno set on failure.
bool write_all(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Writes a large file in slices and starts each slice on its way to the disk
// at once, so the closing fsync has little left to do. A file system flushes
// every file's pending data together when any one file is synced, and one
// big flush at the end would hold every other writer's sync (a journal's)
// for as long as it takes.
bool write_all_paced(int fd, std::string_view bytes) {
    constexpr size_t SLICE = size_t{4} << 20;
    for (size_t done = 0; done < bytes.size(); done += SLICE) {
        std::string_view slice = bytes.substr(done, SLICE);
        if (!write_all(fd, slice)) return false;
#ifdef __linux__
        // Only a hint: where it does nothing, the fsync does it all.
        ::sync_file_range(fd, off_t(done), off_t(slice.size()), SYNC_FILE_RANGE_WRITE);
#endif
    }
    return true;
}

// Makes the rename itself durable. Some file systems cannot sync a folder
// (EINVAL); the rename has happened there all the same.
// `step` names the call for FaultPoint.
int sync_folder(const std::string& folder, std::string_view step) {
    if (int failure = FaultPoint::reach(step); failure != 0) return failure;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result == EINVAL ? 0 : result;
}

}  // namespace

std::string stage_file(const std::string& path, std::string_view bytes, StagedFile& staged) {
    static constexpr std::string_view WRITE_ACTION = "Não foi possível gravar";
    staged = {path, ""};
    SplitPath target = split_path(path);
    if (target.name.empty() || target.name == "." || target.name == "..") {
        return file_error(WRITE_ACTION, path, EISDIR);
    }
    struct stat existing {};
    bool target_exists = ::stat(path.c_str(), &existing) == 0;
    if (target_exists && S_ISDIR(existing.st_mode)) return file_error(WRITE_ACTION, path, EISDIR);

    std::string temp_path;
    int failure = FaultPoint::reach("temp");
    int fd = failure == 0 ? create_temp(target, temp_path) : -1;
    if (fd < 0) return file_error(WRITE_ACTION, path, failure != 0 ? failure : errno);

    if (target_exists && ::fchmod(fd, existing.st_mode & 07777) != 0) failure = errno;
    if (failure == 0 && !write_all_paced(fd, bytes)) failure = errno;
    if (failure == 0) failure = FaultPoint::reach("temp_sync");
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        ::unlink(temp_path.c_str());
        return file_error(WRITE_ACTION, path, failure);
    }
    staged.temp_path = std::move(temp_path);
    return "";
}

std::string put_staged_file(StagedFile& staged) {
    static constexpr std::string_view WRITE_ACTION = "Não foi possível gravar";
    if (staged.temp_path.empty()) return file_error(WRITE_ACTION, staged.path, ENOENT);
    int failure = FaultPoint::reach("rename");
    if (failure == 0 && ::rename(staged.temp_path.c_str(), staged.path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        discard_staged_file(staged);
        return file_error(WRITE_ACTION, staged.path, failure);
    }
    staged.temp_path.clear();
    return "";
}

void discard_staged_file(StagedFile& staged) {
    if (!staged.temp_path.empty()) ::unlink(staged.temp_path.c_str());
    staged.temp_path.clear();
}

std::string sync_folder_of(const std::string& path) {
    std::string folder = split_path(path).folder;
    int failure = sync_folder(folder, "folder_sync");
    return failure == 0 ? "" : file_error("Não foi possível sincronizar a pasta", folder, failure);
}

void remove_stale_temps(const std::string& path) {
    SplitPath target = split_path(path);
    std::string prefix = "." + target.name + ".tmp.";
    std::error_code error;
    for (std::filesystem::directory_iterator it(target.folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !is_temp_suffix(std::string_view(name).substr(prefix.size())))
            continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored)) std::filesystem::remove(it->path(), ignored);
    }
}

std::string write_file_atomic(const std::string& path, std::string_view bytes) {
    StagedFile staged;
    std::string error = stage_file(path, bytes, staged);
    if (error.empty()) error = put_staged_file(staged);
    if (!error.empty()) return error;
    int folder_failure = sync_folder(split_path(path).folder, "folder_sync");
    if (folder_failure != 0) {
        // The new contents are in place; only their survival of a power cut is in doubt.
        return "O arquivo \"" + path +
               "\" foi gravado, mas a pasta não pôde ser sincronizada: " + describe_errno(folder_failure);
    }
    return "";
}

std::string append_file_synced(const std::string& path, std::string_view bytes, bool* cut_back_failed) {
    static constexpr std::string_view APPEND_ACTION = "Não foi possível acrescentar a";
    if (cut_back_failed != nullptr) *cut_back_failed = false;
    bool created = false;
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = fd >= 0;
    }
    if (fd < 0) return file_error(APPEND_ACTION, path, errno);
    struct stat before {};
    int failure = ::fstat(fd, &before) == 0 ? 0 : errno;
    if (failure == 0 && !S_ISREG(before.st_mode)) failure = EINVAL;
    if (failure == 0) failure = FaultPoint::reach("append");
    if (failure == 0 && !write_all(fd, bytes)) failure = errno;
    if (failure == 0) failure = FaultPoint::reach("append_sync");
    if (failure == 0 && ::fdatasync(fd) != 0) failure = errno;
    if (failure == 0 && created) failure = sync_folder(split_path(path).folder, "append_folder_sync");
    if (failure != 0 && S_ISREG(before.st_mode)) {
        // Whatever part of the bytes reached the file must not be read back later as written.
        bool cut = ::ftruncate(fd, before.st_size) == 0 && ::fdatasync(fd) == 0;
        if (!cut && cut_back_failed != nullptr) *cut_back_failed = true;
    }
    ::close(fd);
    return failure == 0 ? "" : file_error(APPEND_ACTION, path, failure);
}

std::string remove_file_synced(const std::string& path) {
    static constexpr std::string_view REMOVE_ACTION = "Não foi possível apagar";
    if (int failure = FaultPoint::reach("remove"); failure != 0)
        return file_error(REMOVE_ACTION, path, failure);
    if (::unlink(path.c_str()) != 0) return errno == ENOENT ? "" : file_error(REMOVE_ACTION, path, errno);
    int failure = sync_folder(split_path(path).folder, "remove_folder_sync");
    return failure == 0 ? "" : file_error(REMOVE_ACTION, path, failure);
}

std::string read_file(const std::string& path, size_t max_bytes, std::string& out) {
    static constexpr std::string_view READ_ACTION = "Não foi possível ler";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return file_error(READ_ACTION, path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int failure = errno;
        ::close(fd);
        return file_error(READ_ACTION, path, failure);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return file_error(READ_ACTION, path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    if (static_cast<uint64_t>(info.st_size) > max_bytes) {
        ::close(fd);
        return file_error(READ_ACTION, path, EFBIG);
    }
    std::string contents;
    contents.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    // Read one byte past the limit, so a file that grew since fstat is still caught.
    while (true) {
        if (filled == contents.size()) {
            if (contents.size() > max_bytes) break;
            contents.resize(std::min(max_bytes + 1, std::max<size_t>(contents.size() * 2, 4096)));
        }
        ssize_t got = ::read(fd, contents.data() + filled, contents.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            int failure = errno;
            ::close(fd);
            return file_error(READ_ACTION, path, failure);
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    if (filled > max_bytes) return file_error(READ_ACTION, path, EFBIG);
    contents.resize(filled);
    out = std::move(contents);
    return "";
}

}  // namespace engine
