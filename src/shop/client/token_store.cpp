/*
 * Keeps one token in a private file under the user's data folder. read returns it only if, once
 * trimmed, it consists wholly of printable ASCII without spaces; write fixes the permissions first
 * and then swaps the contents in.
 */
#include "src/shop/client/token_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/io/atomic_file.hpp"
#include "engine/io/user_data.hpp"

namespace tarku {

namespace {

// Bytes from 0x80 up fail whether char is signed or not.
bool is_token_char(char c) {
    return c > ' ' && c < 0x7f;
}

std::string trimmed(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && !is_token_char(text[begin])) ++begin;
    while (end > begin && !is_token_char(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::string TokenStore::path() {
    return engine::user_path(FILE_NAME);
}

std::string TokenStore::read() {
    std::string bytes;
    if (!engine::read_file(path(), MAX_BYTES, bytes).empty()) return "";
    std::string token = trimmed(bytes);
    // A bad byte in the middle rejects the whole token; only the ends are trimmed, such as a final
    // newline.
    for (char c : token) {
        if (!is_token_char(c)) return "";
    }
    return token;
}

std::string TokenStore::write(std::string_view token) {
    const std::string file = path();
    // The atomic write keeps the target's permission bits on its temporary
    // file before writing into it, so the target must exist with MODE first.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, MODE);
    if (fd < 0) return "Não foi possível gravar \"" + file + "\": " + std::strerror(errno);
    // The mode given to open applies only to a new file, so an existing one is tightened here.
    // errno is saved before close can change it.
    int failure = ::fchmod(fd, MODE) != 0 ? errno : 0;
    ::close(fd);
    if (failure != 0) return "Não foi possível proteger \"" + file + "\": " + std::strerror(failure);
    return engine::write_file_atomic(file, token);
}

}  // namespace tarku
