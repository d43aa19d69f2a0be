/*
 * Reads JSON and MessagePack under size and depth limits, and picks typed values out of the
 * result. Both parsers check size and nesting before a tree is built, then refuse non-finite
 * numbers, and write `out` only on success. The as_ functions test one value and give the fallback
 * when its type does not fit; the get_ functions for single values find a member first and then
 * rely on them. A missing member therefore acts like one of the wrong type.
 */
#include "engine/io/json_util.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

std::string too_large_message(size_t size, size_t max_bytes) {
    return "Dados grandes demais (" + std::to_string(size) + " bytes; o limite é " +
           std::to_string(max_bytes) + ").";
}

std::string too_deep_message(int max_depth) {
    return "Dados aninhados demais (o limite é " + std::to_string(max_depth) + " níveis).";
}

void set_error(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
}

// Reads a big-endian unsigned integer of `width` bytes at `at`.
uint64_t read_be(std::span<const uint8_t> bytes, size_t at, size_t width) {
    // The caller has already checked that `width` bytes remain. The bytes 01 02 give 0x0102, which
    // is 258.
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
    return value;
}

// Walks MessagePack without building anything: checks that every declared
// length fits in what is left, that nesting stays within `max_depth` and
// that exactly one value fills the payload. Empty string = fine.
class MsgpackShapeCheck {
public:
    MsgpackShapeCheck(std::span<const uint8_t> bytes, int max_depth) : _bytes(bytes), _max_depth(max_depth) {}

    // Keeps its own stack of open counts instead of recursing, so deep nesting cannot use up the
    // call stack. For 92 01 02 the stack goes from [1] to [0, 2] at the array tag, the two
    // integers bring it to [0, 0], both zeros are popped, and _at is 3, the whole payload.
    std::string run() {
        _open.push_back(1);  // the single top-level value
        while (!_open.empty()) {
            if (_open.back() == 0) {
                _open.pop_back();
                continue;
            }
            // Counted before item() runs, because item() may push a new container and back() would
            // then be a different entry.
            --_open.back();
            std::string problem = item();
            if (!problem.empty()) return problem;
        }
        if (_at != _bytes.size()) return "MessagePack inválido: sobram bytes depois do valor.";
        return "";
    }

private:
    static constexpr std::string_view TRUNCATED = "MessagePack inválido: os dados acabam antes do valor.";

    // Cannot wrap: each step forward is checked against it first, so _at never passes the end.
    size_t left() const { return _bytes.size() - _at; }

    // Skips a payload of fixed size.
    std::string skip(size_t payload) {
        if (payload > left()) return std::string(TRUNCATED);
        _at += payload;
        return "";
    }

    // Skips a length field of `width` bytes, then that many bytes plus `extra` (an ext's type byte).
    std::string skip_sized(size_t width, size_t extra) {
        if (width > left()) return std::string(TRUNCATED);
        uint64_t length = read_be(_bytes, _at, width);
        _at += width;
        // The subtraction runs only once length fits, so it cannot wrap. With 5 bytes left, length
        // 5 and extra 1, the test is 1 > 0 and the value is refused as truncated.
        if (length > left() || extra > left() - length) return std::string(TRUNCATED);
        _at += length + extra;
        return "";
    }

    std::string open_container(uint64_t items) {
        // Every item takes at least one byte, so a count beyond the bytes left is a lie.
        if (items > left()) return std::string(TRUNCATED);
        // The stack already holds the top-level entry, so its size is the depth the new container
        // would have. With a limit of 1, an outer array meets size 1 and passes, while an array
        // inside it meets size 2 and is refused.
        if (static_cast<int>(_open.size()) > _max_depth) return too_deep_message(_max_depth);
        _open.push_back(items);
        return "";
    }

    std::string open_sized(size_t width, bool is_map) {
        if (width > left()) return std::string(TRUNCATED);
        uint64_t count = read_be(_bytes, _at, width);
        _at += width;
        // A map entry is a key and a value, hence two items. The count comes from at most 4 bytes,
        // so doubling it fits in 64 bits.
        return open_container(is_map ? count * 2 : count);
    }

    std::string item() {
        if (left() == 0) return std::string(TRUNCATED);
        uint8_t tag = _bytes[_at++];
        if (tag <= 0x7f || tag >= 0xe0) return "";  // fixed integers
        // Each range test relies on the ones above having returned: here the tag is at least 0x80.
        // The low four bits count entries, so 0x82 opens 4 items.
        if (tag <= 0x8f) return open_container(static_cast<uint64_t>(tag & 0x0f) * 2);
        if (tag <= 0x9f) return open_container(tag & 0x0f);
        if (tag <= 0xbf) return skip(tag & 0x1f);
        switch (tag) {
            case 0xc0:
            case 0xc2:
            case 0xc3:
                return "";
            case 0xc4:
                return skip_sized(1, 0);
            case 0xc5:
                return skip_sized(2, 0);
            case 0xc6:
                return skip_sized(4, 0);
            case 0xc7:
                return skip_sized(1, 1);
            case 0xc8:
                return skip_sized(2, 1);
            case 0xc9:
                return skip_sized(4, 1);
            case 0xca:
                return skip(4);
            case 0xcb:
                return skip(8);
            case 0xcc:
            case 0xd0:
                return skip(1);
            case 0xcd:
            case 0xd1:
                return skip(2);
            case 0xce:
            case 0xd2:
                return skip(4);
            case 0xcf:
            case 0xd3:
                return skip(8);
            // Fixed extensions: one type byte plus 1, 2, 4, 8 or 16 bytes of data, so 0xd4 skips 2
            // and 0xd8 skips 17.
            case 0xd4:
                return skip(2);
            case 0xd5:
                return skip(3);
            case 0xd6:
                return skip(5);
            case 0xd7:
                return skip(9);
            case 0xd8:
                return skip(17);
            case 0xd9:
                return skip_sized(1, 0);
            case 0xda:
                return skip_sized(2, 0);
            case 0xdb:
                return skip_sized(4, 0);
            case 0xdc:
                return open_sized(2, false);
            case 0xdd:
                return open_sized(4, false);
            case 0xde:
                return open_sized(2, true);
            case 0xdf:
                return open_sized(4, true);
            default:
                return "MessagePack inválido: tipo desconhecido.";  // 0xc1 is never used
        }
    }

    std::span<const uint8_t> _bytes;
    int _max_depth;
    size_t _at = 0;
    std::vector<uint64_t> _open;  // items still to read in each open container
};

// Gives 0 for a byte that cannot start a sequence: continuation bytes, 0xc0 and 0xc1, which could
// only start overlong forms, and anything above 0xf4.
size_t utf8_sequence_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

// Code points of valid UTF-8, or npos when the text is not valid UTF-8.
size_t utf8_length(std::string_view text) {
    size_t count = 0;
    size_t i = 0;
    while (i < text.size()) {
        uint8_t lead = static_cast<uint8_t>(text[i]);
        size_t length = utf8_sequence_length(lead);
        if (length == 0 || i + length > text.size()) return std::string_view::npos;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<uint8_t>(text[i + k]) & 0xc0) != 0x80) return std::string_view::npos;
        }
        if (length > 1) {
            uint8_t second = static_cast<uint8_t>(text[i + 1]);
            // Overlong forms, UTF-16 surrogates and values above U+10FFFF.
            if (lead == 0xe0 && second < 0xa0) return std::string_view::npos;
            // ED A0 80 would spell U+D800, the first surrogate.
            if (lead == 0xed && second > 0x9f) return std::string_view::npos;
            if (lead == 0xf0 && second < 0x90) return std::string_view::npos;
            // F4 90 80 80 would spell U+110000, one past the last code point.
            if (lead == 0xf4 && second > 0x8f) return std::string_view::npos;
        }
        i += length;
        ++count;
    }
    return count;
}

// One shared value, so that get_array can return a reference even when there is no array to point
// to.
const Json& empty_array() {
    static const Json value = Json::array();
    return value;
}

const Json& empty_object() {
    static const Json value = Json::object();
    return value;
}

}  // namespace

// Counts brackets outside strings and does not check that the text is valid JSON; the parser does
// that. [{"a":"]"}] gives 2, since the bracket in the string is skipped. The result is exact up to
// give_up_above; past it the scan stops at once and returns the depth reached so far.
int json_text_depth(std::string_view text, int give_up_above) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > give_up_above) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closer with nothing open is ignored. Counted, it would take "]][[" from -2 back to
            // 0 and hide two levels.
            --depth;
        }
    }
    return deepest;
}

bool parse_json_limited(std::string_view text, size_t max_bytes, int max_depth, Json& out,
                        std::string* error) {
    if (text.size() > max_bytes) {
        set_error(error, too_large_message(text.size(), max_bytes));
        return false;
    }
    if (json_text_depth(text, max_depth) > max_depth) {
        set_error(error, too_deep_message(max_depth));
        return false;
    }
    Json parsed;
    try {
        parsed = Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        set_error(error, "JSON inválido (byte " + std::to_string(e.byte) + ").");
        return false;
    } catch (const nlohmann::json::exception&) {
        // Numbers too large for a double land here.
        set_error(error, "JSON inválido: número fora do alcance.");
        return false;
    }
    if (!all_numbers_finite(parsed)) {
        set_error(error, "JSON inválido: número não finito.");
        return false;
    }
    out = std::move(parsed);
    return true;
}

std::vector<uint8_t> dump_msgpack(const Json& value) {
    return Json::to_msgpack(value);
}

bool parse_msgpack_limited(std::span<const uint8_t> bytes, size_t max_bytes, int max_depth, Json& out,
                           std::string* error) {
    if (bytes.size() > max_bytes) {
        set_error(error, too_large_message(bytes.size(), max_bytes));
        return false;
    }
    // Runs first, so from_msgpack sees only payloads whose lengths and nesting passed.
    std::string shape_problem = MsgpackShapeCheck(bytes, max_depth).run();
    if (!shape_problem.empty()) {
        set_error(error, std::move(shape_problem));
        return false;
    }
    Json parsed;
    try {
        parsed = Json::from_msgpack(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception&) {
        // Maps with keys that are not strings, mostly.
        set_error(error, "MessagePack inválido.");
        return false;
    }
    // MessagePack carries floats as raw bits, so a NaN or an infinity can arrive as a well-formed
    // value.
    if (!all_numbers_finite(parsed)) {
        set_error(error, "MessagePack inválido: número não finito.");
        return false;
    }
    out = std::move(parsed);
    return true;
}

// An indent of -1 keeps everything on one line, which ConfigFile::to_text needs. Invalid UTF-8 is
// replaced with U+FFFD instead of throwing, so the output can differ from the stored string.
std::string dump_json(const Json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_finite_number(const Json& value) {
    if (value.is_number_integer()) return true;
    return value.is_number_float() && std::isfinite(value.get<double>());
}

bool all_numbers_finite(const Json& value) {
    // An explicit stack: values built in code have no depth limit.
    std::vector<const Json*> pending{&value};
    while (!pending.empty()) {
        const Json* current = pending.back();
        pending.pop_back();
        if (current->is_number_float() && !std::isfinite(current->get<double>())) return false;
        if (current->is_structured()) {
            for (const Json& child : *current) pending.push_back(&child);
        }
    }
    return true;
}

bool is_valid_utf8(std::string_view text) {
    return utf8_length(text) != std::string_view::npos;
}

// A real gives the fallback, even 3.0. An integer outside the range is clamped, so 12 with 0 to 10
// gives 10, but the fallback itself is returned without clamping.
int64_t as_int(const Json& value, int64_t fallback, int64_t min, int64_t max) {
    if (!value.is_number_integer()) return fallback;
    // Above every int64, so above any max.
    if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return max;
    int64_t raw = value.get<int64_t>();
    return raw < min ? min : (raw > max ? max : raw);
}

double as_real(const Json& value, double fallback, double min, double max) {
    if (!is_finite_number(value)) return fallback;
    double raw = value.get<double>();
    return raw < min ? min : (raw > max ? max : raw);
}

// Only true and false count; 0, 1 and "true" give the fallback.
bool as_bool(const Json& value, bool fallback) {
    return value.is_boolean() ? value.get<bool>() : fallback;
}

// max_length counts code points, not bytes: "ação" is 4 long though it takes 6 bytes. A longer
// text is refused whole, not cut.
std::string as_string(const Json& value, std::string_view fallback, size_t max_length) {
    if (!value.is_string()) return std::string(fallback);
    const std::string& text = value.get_ref<const std::string&>();
    size_t length = utf8_length(text);
    if (length == std::string_view::npos || length > max_length) return std::string(fallback);
    return text;
}

// All or nothing: one bad component gives the whole fallback, never a mix of the two.
glm::vec3 as_vec3(const Json& value, const glm::vec3& fallback) {
    if (!value.is_array() || value.size() != 3) return fallback;
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        const Json& component = value[static_cast<size_t>(i)];
        if (!is_finite_number(component)) return fallback;
        // A finite double can still overflow a float.
        float narrowed = static_cast<float>(component.get<double>());
        if (!std::isfinite(narrowed)) return fallback;
        out[i] = narrowed;
    }
    return out;
}

// The pointer leads into `object` and holds only until that is changed or destroyed. Null means no
// such key or not an object; a member whose value is null still gives a pointer.
const Json* find_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

int64_t get_int(const Json& object, std::string_view key, int64_t fallback, int64_t min, int64_t max) {
    const Json* member = find_member(object, key);
    return member == nullptr ? fallback : as_int(*member, fallback, min, max);
}

double get_real(const Json& object, std::string_view key, double fallback, double min, double max) {
    const Json* member = find_member(object, key);
    return member == nullptr ? fallback : as_real(*member, fallback, min, max);
}

bool get_bool(const Json& object, std::string_view key, bool fallback) {
    const Json* member = find_member(object, key);
    return member == nullptr ? fallback : as_bool(*member, fallback);
}

std::string get_string(const Json& object, std::string_view key, std::string_view fallback,
                       size_t max_length) {
    const Json* member = find_member(object, key);
    return member == nullptr ? std::string(fallback) : as_string(*member, fallback, max_length);
}

glm::vec3 get_vec3(const Json& object, std::string_view key, const glm::vec3& fallback) {
    const Json* member = find_member(object, key);
    return member == nullptr ? fallback : as_vec3(*member, fallback);
}

const Json& get_array(const Json& object, std::string_view key) {
    const Json* member = find_member(object, key);
    return member != nullptr && member->is_array() ? *member : empty_array();
}

// A missing key or another type gives an empty object, so lookups can be nested without tests
// between them. The reference may point into `object`, which has to outlive it.
const Json& get_object(const Json& object, std::string_view key) {
    const Json* member = find_member(object, key);
    return member != nullptr && member->is_object() ? *member : empty_object();
}

}  // namespace engine
