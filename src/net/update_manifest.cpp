/*
 * Turns the downloaded JSON text into an UpdateManifest, or into nothing when it cannot be used.
 * The size and depth limits go to the parser, then each member is type-checked before it is read,
 * so get() is called only on values already known to hold the right type.
 */
#include "src/net/update_manifest.hpp"

#include <climits>
#include <cmath>

#include "engine/io/json_util.hpp"

namespace tarku {

namespace {

std::optional<int> whole_version(const engine::Json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    if (value->is_number_integer()) {
        // Unsigned values take their own path because one above INT64_MAX would wrap to a negative
        // number if read as int64_t.
        if (value->is_number_unsigned()) {
            uint64_t v = value->get<uint64_t>();
            if (v > uint64_t(INT_MAX)) return std::nullopt;
            return int(v);
        }
        int64_t v = value->get<int64_t>();
        if (v < INT_MIN || v > INT_MAX) return std::nullopt;
        return int(v);
    }
    // The fraction is cut before the range test, so 2147483647.5 passes as 2147483647. NaN and
    // infinities must be refused here, since converting them to int is undefined.
    double whole = std::trunc(value->get<double>());
    if (!std::isfinite(whole) || whole < double(INT_MIN) || whole > double(INT_MAX)) return std::nullopt;
    return int(whole);
}

const engine::Json* text_member(const engine::Json& object, std::string_view key) {
    const engine::Json* value = engine::find_member(object, key);
    return value && value->is_string() ? value : nullptr;
}

}  // namespace

std::optional<UpdateManifest> UpdateManifest::parse(std::string_view body) {
    engine::Json root;
    if (!engine::parse_json_limited(body, MAX_BYTES, MAX_DEPTH, root) || !root.is_object()) return std::nullopt;
    std::optional<int> version = whole_version(engine::find_member(root, "version"));
    const engine::Json* zip = text_member(root, "zip");
    const engine::Json* sha256 = text_member(root, "sha256");
    if (!version || !zip || !sha256) return std::nullopt;
    UpdateManifest manifest;
    manifest.version = *version;
    manifest.zip = zip->get<std::string>();
    manifest.sha256 = sha256->get<std::string>();
    if (const engine::Json* name = text_member(root, "name")) manifest.name = name->get<std::string>();
    return manifest;
}

std::string UpdateManifest::display_version() const {
    return name ? *name : "build " + std::to_string(version);
}

}  // namespace tarku
