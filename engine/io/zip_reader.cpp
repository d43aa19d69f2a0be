/*
 * Wraps one libzip handle, opened read-only, and copies whole entries into strings. A reader holds
 * at most one archive: open() drops the previous one, and a failed open leaves the reader closed.
 * read_entry() checks the declared size before allocating, then confirms that the data really ends
 * there.
 */
#include "engine/io/zip_reader.hpp"

#include <zip.h>

namespace engine {

namespace {

zip_t* as_zip(void* archive) { return static_cast<zip_t*>(archive); }

}  // namespace

ZipReader::~ZipReader() { close(); }

std::string ZipReader::open(const std::string& path) {
    close();
    int error_code = 0;
    // The consistency check refuses archives whose directory contradicts itself.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error_code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, error_code);
        // The text belongs to `error`, so it is copied into `message` before zip_error_fini
        // releases it.
        std::string message = std::string("não é um arquivo zip legível: ") + zip_error_strerror(&error);
        zip_error_fini(&error);
        return message;
    }
    _archive = archive;
    return "";
}

void ZipReader::close() {
    if (_archive) zip_discard(as_zip(_archive));
    // Clearing the handle lets close() run again, as it does when the destructor follows an
    // explicit close.
    _archive = nullptr;
}

std::optional<std::string> ZipReader::read_entry(std::string_view name, size_t max_bytes) const {
    if (!_archive) return std::nullopt;
    // The view need not end in a NUL, which zip_name_locate requires, hence the copy.
    std::string exact_name(name);
    zip_int64_t index = zip_name_locate(as_zip(_archive), exact_name.c_str(), 0);
    if (index < 0) return std::nullopt;
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(as_zip(_archive), zip_uint64_t(index), 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    if (info.size > max_bytes) return std::nullopt;
    zip_file_t* file = zip_fopen_index(as_zip(_archive), zip_uint64_t(index), 0);
    if (!file) return std::nullopt;
    std::string bytes(size_t(info.size), '\0');
    size_t filled = 0;
    // One zip_fread may deliver less than asked, so reading goes on until the buffer is full. An
    // empty entry skips the loop and comes back as an empty string, distinct from nullopt.
    while (filled < bytes.size()) {
        zip_int64_t got = zip_fread(file, bytes.data() + filled, bytes.size() - filled);
        if (got <= 0) break;
        filled += size_t(got);
    }
    // A damaged entry fails its checksum on the last read, so finish it
    // with one more read that must report the end.
    char past_end = 0;
    bool whole = filled == bytes.size() && zip_fread(file, &past_end, 1) == 0;
    zip_fclose(file);
    if (!whole) return std::nullopt;
    return bytes;
}

}  // namespace engine
