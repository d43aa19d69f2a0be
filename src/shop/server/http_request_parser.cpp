/*
 * Parses a connection's buffer from its first byte on every call and keeps no state. While the
 * outcome is INCOMPLETE, the caller appends bytes and passes the whole buffer again. parse() finds
 * the blank line that ends the head, splits the request line and headers, and uses
 * "content-length" to cut the body. The request is filled in only once the full body has arrived.
 */
#include "src/shop/server/http_request_parser.hpp"


namespace tarku {

namespace {

constexpr std::string_view HEAD_END = "\r\n\r\n";
constexpr std::string_view LINE_END = "\r\n";

// Changes only A to Z, so the result doesn't depend on the locale and other bytes stay as they
// are.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace

// Returns a view into the caller's text, valid only as long as that text.
std::string_view HttpRequestParser::_trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

long long HttpRequestParser::_content_length(std::string_view value) {
    // Twelve digits reach at most 999999999999, so the sum below can't overflow. Signs, inner
    // spaces and an empty value give -1.
    if (value.empty() || value.size() > 12) return -1;
    long long number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

HttpRequestParser::Result HttpRequestParser::parse(std::string_view buffer, size_t max_request) {
    Result result;
    size_t head_end = buffer.find(HEAD_END);
    if (head_end == std::string_view::npos) {
        result.outcome = buffer.size() > max_request ? Outcome::TOO_LARGE : Outcome::INCOMPLETE;
        return result;
    }
    std::string_view head = buffer.substr(0, head_end);
    size_t line_end = head.find(LINE_END);
    // With no headers line_end is npos, and substr then takes the whole head. The cuts at the
    // space and the question mark below rely on the same rule.
    std::string_view first = head.substr(0, line_end);

    // The request line: method, then target, at single spaces.
    size_t space = first.find(' ');
    if (space == std::string_view::npos) {
        // One word: nothing to route; the reply is 404.
        result.outcome = Outcome::COMPLETE;
        return result;
    }
    Request request;
    request.method = std::string(first.substr(0, space));
    std::string_view rest = first.substr(space + 1);
    // "GET /a?b=1 HTTP/1.1" gives path "/a" and query "b=1". The version word is not looked at.
    std::string_view target = rest.substr(0, rest.find(' '));
    size_t question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));

    // Headers; a repeated "content-length" must agree with the first one.
    std::string_view lines = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
    long long length = 0;
    bool length_seen = false;
    while (!lines.empty()) {
        size_t end = lines.find(LINE_END);
        std::string_view line = lines.substr(0, end);
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 2);
        size_t colon = line.find(':');
        // Lines without a colon or without a name are skipped, not refused.
        if (colon == std::string_view::npos || colon == 0) continue;
        std::string name = lower_ascii(_trim(line.substr(0, colon)));
        std::string_view value = _trim(line.substr(colon + 1));
        if (name == "content-length") {
            long long parsed = _content_length(value);
            if (parsed < 0 || (length_seen && parsed != length)) {
                result.outcome = Outcome::BAD;
                return result;
            }
            length = parsed;
            length_seen = true;
        }
        // For other repeated headers the last value wins.
        request.headers[name] = std::string(value);
    }

    size_t body_start = head_end + HEAD_END.size();
    // Refuses on the announced size, before the body arrives. With a limit of 8192 and a body
    // starting at 104, up to 8088 bytes are accepted. Testing the length alone first keeps the
    // cast exact where size_t has 32 bits.
    if (static_cast<unsigned long long>(length) > max_request ||
        body_start + static_cast<size_t>(length) > max_request) {
        result.outcome = Outcome::TOO_LARGE;
        return result;
    }
    // The subtraction can't wrap, because the head's end was found inside the buffer.
    if (buffer.size() - body_start < static_cast<size_t>(length)) {
        result.outcome = buffer.size() > max_request ? Outcome::TOO_LARGE : Outcome::INCOMPLETE;
        return result;
    }
    // Bytes past the announced length are left out of the body.
    request.body = std::string(buffer.substr(body_start, static_cast<size_t>(length)));
    result.request = std::move(request);
    result.outcome = Outcome::COMPLETE;
    return result;
}

}  // namespace tarku
