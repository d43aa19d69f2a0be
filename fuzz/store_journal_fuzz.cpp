// The journal next to the shop's data file is read back at every start:
// any bytes in it must either keep the store from starting or load as a
// store whose own file text loads again to the same store, with the journal
// folded away.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/atomic_file.hpp"
#include "src/shop/server/shop_store.hpp"

namespace {

constexpr int64_t FIXED_TIME = 1791255600 + 10 * 3600;

tarku::ShopStore::Sources fixed_sources() {
    return {[] { return FIXED_TIME; }, [] { return uint64_t{7}; },
            [](size_t size) -> std::optional<std::string> { return std::string(size, '\x5a'); }};
}

std::string g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log_set_level(engine::LogLevel::ERROR);
    std::string pattern = (std::filesystem::temp_directory_path() / "tarku-journal-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    g_folder = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = g_folder + "/loja.json";
    std::string journal = path + std::string(tarku::ShopStore::JOURNAL_SUFFIX);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (!engine::write_file_atomic(journal, std::string_view(reinterpret_cast<const char*>(data), size))
             .empty())
        return 0;
    tarku::ShopStore store(path, fixed_sources());
    if (!store.load_error().empty()) return 0;
    if (std::filesystem::exists(journal)) std::abort();

    std::string written = store.file_text();
    tarku::ShopStore again("", fixed_sources());
    if (!again.load_text(written).empty()) std::abort();
    if (nlohmann::json::parse(again.file_text()) != nlohmann::json::parse(written)) std::abort();
    return 0;
}
