#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tarku::test {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// The bytes of a zip archive holding `entries`, stored uncompressed so the
// archive is as large as its contents.
std::string make_zip(const ZipEntries& entries);
std::string sha256_hex(const std::string& bytes);
std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::string& bytes);
// A fresh, empty folder for one test, removed again by the caller.
std::filesystem::path fresh_folder(std::string name);
// Bytes that no compression shrinks and no two tests share by accident.
std::string noise_bytes(size_t size, uint32_t seed);

}  // namespace tarku::test
