#pragma once

#include <string>
#include <string_view>

namespace tarku {

// Where the shop account's token is kept on a desktop: a file of its own in
// the user's data folder that only this user may read or write. The token is
// half of the account's credential, so it never goes into "settings.cfg".
class TokenStore {
public:
    static constexpr std::string_view FILE_NAME = "shop_token";
    static constexpr unsigned MODE = 0600;
    // Tokens are 48 hex digits; anything much longer is not ours.
    static constexpr size_t MAX_BYTES = 256;

    static std::string path();
    // The stored token, or an empty string when there is none or it cannot be read.
    static std::string read();
    // Creates the file with MODE before any byte of the token is written,
    // tightens an existing file to MODE, then replaces its contents
    // atomically. Empty when written; else why not.
    static std::string write(std::string_view token);
};

}  // namespace tarku
