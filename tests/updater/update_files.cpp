/*
 * Makes the fixtures the updater tests share: archives, digests, whole files, folders and
 * repeatable noise. make_zip goes through a temporary file, which it reads back with read_bytes
 * and deletes. File and folder names carry the process id, so test processes running side by side
 * stay apart.
 */
#include "tests/updater/update_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/crypto/sha256.hpp"

namespace fs = std::filesystem;

namespace tarku::test {

std::string make_zip(const ZipEntries& entries) {
    fs::path path = fs::temp_directory_path() / ("tarku_zip_" + std::to_string(::getpid()) + ".zip");
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    if (!archive) return "";
    for (const auto& [name, bytes] : entries) {
        // The source only points at the entry's bytes, and libzip reads them in zip_close, so the
        // entries must live until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << name;
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    std::string bytes = read_bytes(path);
    fs::remove(path);
    return bytes;
}

std::string sha256_hex(const std::string& bytes) {
    return engine::Sha256::to_hex(engine::Sha256::digest(bytes));
}

// A missing file reads as an empty string, just like an empty one.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

fs::path fresh_folder(std::string name) {
    // Parameterised test names contain a slash, which would otherwise make a nested folder.
    std::replace(name.begin(), name.end(), '/', '_');
    fs::path folder = fs::temp_directory_path() / ("tarku_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string noise_bytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    // The added 1 turns seed 0 into state 1; xorshift would never leave state 0.
    uint32_t state = seed * 2654435761u + 1u;
    for (char& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = char(state & 0xffu);
    }
    return bytes;
}

}  // namespace tarku::test
