#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Reads single entries out of a zip archive on disk (libzip). Archives come
// from outside, so every failure is a value: open() answers with a message,
// and an entry that is missing, too large or cannot be read to its end reads
// as nothing.
class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Empty on success, else why the file is no readable archive.
    std::string open(const std::string& path);
    void close();
    bool is_open() const { return _archive != nullptr; }

    // The bytes of the entry named exactly `name` (case and folders count, so
    // "Tarku.exe" means the one at the root). Entries above `max_bytes` are
    // refused before anything is allocated.
    std::optional<std::string> read_entry(std::string_view name, size_t max_bytes) const;

private:
    void* _archive = nullptr;
};

}  // namespace engine
