#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarku {

// Reads one HTTP/1.1 request out of the bytes a connection has sent so far.
// It works on bytes: the head is split and the body cut before any of it is
// taken as text, so a multi-byte character can never shift the body.
class HttpRequestParser {
public:
    static constexpr size_t MAX_REQUEST = 8192;

    enum class Outcome {
        INCOMPLETE,  // wait for more bytes
        COMPLETE,
        BAD,        // a "content-length" that cannot be trusted: 400
        TOO_LARGE,  // more than the limit, or announces it: 413
    };

    struct Request {
        std::string method;
        std::string path;   // without the query
        std::string query;  // after the first "?", empty without one
        std::unordered_map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };

    struct Result {
        Outcome outcome = Outcome::INCOMPLETE;
        Request request;
    };

    static Result parse(std::string_view buffer, size_t max_request = MAX_REQUEST);

private:
    static std::string_view _trim(std::string_view text);
    // -1 when the value is no plain decimal number (or far too large).
    static long long _content_length(std::string_view value);
};

}  // namespace tarku
