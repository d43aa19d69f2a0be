#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarku {

// The download site's "latest.json": which build it offers, where its archive
// is and the archive's digest. It comes from outside, so parse() refuses the
// whole manifest when a required key is missing or of the wrong type.
struct UpdateManifest {
    static constexpr size_t MAX_BYTES = 64 * 1024;
    static constexpr int MAX_DEPTH = 8;

    int version = 0;
    std::string zip;
    std::string sha256;
    std::optional<std::string> name;  // a "name" that is no text counts as absent

    // "version" must be a finite number whose whole part fits an int.
    static std::optional<UpdateManifest> parse(std::string_view body);

    // What the offer shows after its "v": the display name, else "build N".
    std::string display_version() const;
};

}  // namespace tarku
