/*
 * Checks one MessagePack value in a single forward pass, keeping the open containers on an
 * explicit stack instead of recursing. Each turn of the loop in check() reads a tag and its
 * payload, books the item in the innermost container, then opens a new container or closes the
 * full ones. Reader does the bounds-checked reading and valid_utf8 judges the strings, map keys
 * included. The first problem ends the walk with its text; an empty string means that the bytes
 * passed.
 */
#include "engine/net/msgpack_validator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

struct Open {
    uint64_t left;  // items still to come (a map counts keys and values)
    bool map;
    uint64_t done = 0;
    // Keys and values alternate, so in a two-pair map (left starts at 4) the items met at done 0
    // and 2 are keys.
    bool expects_key() const { return map && done % 2 == 0; }
};

class Reader {
public:
    explicit Reader(std::string_view b) : _b(b) {}
    size_t left() const { return _b.size() - _pos; }
    // A failed take leaves the position alone. Comparing with left() rather than adding n to _pos
    // cannot overflow, even for a huge n.
    bool take(size_t n, std::string_view& out) {
        if (left() < n) return false;
        out = _b.substr(_pos, n);
        _pos += n;
        return true;
    }
    // Big-endian, as MessagePack stores numbers: bytes 01 02 give 1 << 8 | 2 = 258. n must not
    // exceed 8, or the high bytes are shifted out.
    bool number(size_t n, uint64_t& out) {
        std::string_view raw;
        if (!take(n, raw)) return false;
        out = 0;
        for (unsigned char c : raw) out = out << 8 | c;
        return true;
    }

private:
    std::string_view _b;
    size_t _pos = 0;
};

}  // namespace

bool MsgpackValidator::valid_utf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = uint8_t(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last continuation byte: a text of just C2 gives 0 + 1 >= 1
        // and fails.
        if (i + size_t(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            auto d = uint8_t(text[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        static constexpr uint32_t SMALLEST[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, surrogates and values past the end of Unicode: C0 80 decodes to
        // 0, below the 0x80 a two-byte form must reach.
        if (cp < SMALLEST[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += size_t(extra) + 1;
    }
    return true;
}

std::string MsgpackValidator::check(std::string_view bytes, int max_depth) {
    Reader in(bytes);
    std::vector<Open> stack;
    bool top_done = false;
    while (!top_done) {
        if (in.left() == 0) return "truncated";
        std::string_view head;
        in.take(1, head);
        auto tag = uint8_t(head[0]);
        bool is_string = false;
        uint64_t string_length = 0;
        uint64_t container = 0;
        bool opens = false, opens_map = false;
        uint64_t size = 0;
        std::string_view raw;

        if (tag <= 0x7F || tag >= 0xE0 || tag == 0xC0 || tag == 0xC2 || tag == 0xC3) {
            // fixint, nil, bool: nothing follows
        } else if (tag >= 0x80 && tag <= 0x8F) {
            opens = opens_map = true;
            container = tag & 0x0F;
        } else if (tag >= 0x90 && tag <= 0x9F) {
            opens = true;
            container = tag & 0x0F;
        } else if (tag >= 0xA0 && tag <= 0xBF) {
            is_string = true;
            string_length = tag & 0x1F;
        } else {
            switch (tag) {
                case 0xC4:
                case 0xC5:
                case 0xC6:
                    // C4, C5 and C6 carry a length of 1, 2 or 4 bytes. It is compared with left()
                    // as 64 bits before the cast to size_t.
                    if (!in.number(size_t(1) << (tag - 0xC4), size) || size > in.left() ||
                        !in.take(size_t(size), raw))
                        return "truncated binary";
                    break;
                case 0xCA: {
                    if (!in.take(4, raw)) return "truncated float";
                    uint32_t bits = 0;
                    for (unsigned char c : raw) bits = bits << 8 | c;
                    if (!std::isfinite(std::bit_cast<float>(bits))) return "non-finite float";
                    break;
                }
                case 0xCB: {
                    uint64_t bits = 0;
                    if (!in.number(8, bits)) return "truncated float";
                    if (!std::isfinite(std::bit_cast<double>(bits))) return "non-finite float";
                    break;
                }
                case 0xCC:
                case 0xD0:
                    if (!in.take(1, raw)) return "truncated integer";
                    break;
                case 0xCD:
                case 0xD1:
                    if (!in.take(2, raw)) return "truncated integer";
                    break;
                case 0xCE:
                case 0xD2:
                    if (!in.take(4, raw)) return "truncated integer";
                    break;
                case 0xCF:
                case 0xD3:
                    if (!in.take(8, raw)) return "truncated integer";
                    break;
                case 0xD9:
                case 0xDA:
                case 0xDB:
                    if (!in.number(size_t(1) << (tag - 0xD9), string_length)) return "truncated string";
                    is_string = true;
                    break;
                case 0xDC:
                case 0xDD:
                    if (!in.number(tag == 0xDC ? 2 : 4, container)) return "truncated array";
                    opens = true;
                    break;
                case 0xDE:
                case 0xDF:
                    if (!in.number(tag == 0xDE ? 2 : 4, container)) return "truncated map";
                    opens = opens_map = true;
                    break;
                default:
                    return "unsupported type";  // 0xC1 and the extension types
            }
        }
        if (is_string) {
            if (string_length > in.left() || !in.take(size_t(string_length), raw)) return "truncated string";
            if (!valid_utf8(raw)) return "invalid UTF-8";
        }
        // Must run before done is raised below, since expects_key() reads it. A container used as
        // a key stops here too, is_string being false.
        if (!stack.empty() && stack.back().expects_key() && !is_string) return "map key is not a string";

        // The item just read fills one place of the innermost container.
        if (!stack.empty()) {
            // Counting a container when it opens means its parent needs no update when it closes.
            // In [[1], 2] the outer left starts at 2, drops to 1 at the inner header and to 0 at
            // the 2.
            --stack.back().left;
            ++stack.back().done;
        }
        if (opens) {
            // At most 2 * (2^32 - 1), which fits in 64 bits.
            uint64_t items = opens_map ? container * 2 : container;
            // Every item takes at least one byte: a larger count is a lie.
            if (items > in.left()) return "count exceeds the data";
            // The stack holds the enclosing containers only: with max_depth 24 the 24th level
            // finds 23 and passes, the 25th finds 24 and fails, even if it is empty.
            if (int(stack.size()) >= max_depth) return "nested too deep";
            if (items > 0) {
                stack.push_back(Open{items, opens_map});
                continue;
            }
        }
        while (!stack.empty() && stack.back().left == 0) stack.pop_back();
        if (stack.empty()) top_done = true;
    }
    if (in.left() != 0) return "trailing bytes";
    return {};
}

}  // namespace engine
