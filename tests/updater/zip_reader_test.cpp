#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/zip_reader.hpp"
#include "tests/updater/update_files.hpp"

namespace fs = std::filesystem;
using engine::ZipReader;
using namespace tarku::test;

namespace {

class ZipReaderTest : public ::testing::Test {
protected:
    void SetUp() override { folder = fresh_folder("zip_reader"); }
    void TearDown() override { fs::remove_all(folder); }

    std::string write_archive(const std::string& bytes) {
        std::string path = (folder / "a.zip").string();
        write_bytes(path, bytes);
        return path;
    }

    fs::path folder;
};

TEST_F(ZipReaderTest, ReadsARootEntryByItsExactName) {
    std::string big = noise_bytes(300000, 1);
    ZipReader zip;
    ASSERT_EQ(zip.open(write_archive(make_zip({{"Tarku.exe", big}, {"pasta/Tarku.exe", "x"}, {"vazio", ""}}))), "");
    EXPECT_EQ(zip.read_entry("Tarku.exe", 1 << 20), big);
    EXPECT_EQ(zip.read_entry("vazio", 10), "");
    EXPECT_EQ(zip.read_entry("pasta/Tarku.exe", 10), "x");
    for (const char* missing : {"tarku.exe", "TARKU.EXE", "Tarku", "/Tarku.exe", ""})
        EXPECT_FALSE(zip.read_entry(missing, 1 << 20)) << missing;
    // Larger than allowed reads as missing.
    EXPECT_FALSE(zip.read_entry("Tarku.exe", big.size() - 1));
    zip.close();
    EXPECT_FALSE(zip.is_open());
    EXPECT_FALSE(zip.read_entry("Tarku.exe", 1 << 20));
}

TEST_F(ZipReaderTest, WhatIsNoArchiveDoesNotOpen) {
    std::string archive = make_zip({{"Tarku.exe", "conteúdo"}});
    for (const std::string& bytes : {std::string(), std::string("não é zip"), archive.substr(0, archive.size() / 2)}) {
        ZipReader zip;
        EXPECT_NE(zip.open(write_archive(bytes)), "");
        EXPECT_FALSE(zip.is_open());
    }
    ZipReader zip;
    EXPECT_NE(zip.open((folder / "nao-existe.zip").string()), "");
    EXPECT_NE(zip.open(folder.string()), "");
}

TEST_F(ZipReaderTest, ADamagedEntryReadsAsMissing) {
    std::string content(4000, 'k');
    std::string archive = make_zip({{"Tarku.exe", content}});
    size_t at = archive.find(content);
    ASSERT_NE(at, std::string::npos);
    archive[at + 1000] = 'X';  // stored bytes no longer match their checksum
    ZipReader zip;
    ASSERT_EQ(zip.open(write_archive(archive)), "");
    EXPECT_FALSE(zip.read_entry("Tarku.exe", 1 << 20));
}

}  // namespace
