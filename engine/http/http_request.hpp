#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// What to ask of an HTTP server. https always verifies the server's
// certificate and name; there is deliberately no switch to turn that off.
struct HttpRequest {
    static constexpr size_t DEFAULT_MAX_BODY = 16u << 20;

    std::string method = "GET";
    std::string url;                   // http:// or https:// only
    std::vector<std::string> headers;  // "Name: value", no line breaks
    std::string body;
    double timeout_s = 0.0;              // the whole transfer, connection included; 0 = none
    std::string download_path;           // when set, the body goes to this file instead
    size_t max_body = DEFAULT_MAX_BODY;  // bytes kept in memory; 0 = no limit (files only)
    bool follow_redirects = false;       // never from https down to http
};

struct HttpResponse {
    int result = 0;  // 0: the transfer completed; else the transport's code (libcurl's numbers)
    int status = 0;  // the HTTP status when the transfer completed, else 0
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;                                          // empty when downloaded to a file
    std::string error;                                         // the transport's text when result != 0

    bool completed() const { return result == 0; }
    std::string header(const std::string& lower_name) const;
};

struct HttpProgress {
    int64_t received = 0;
    int64_t total = -1;  // -1 while the size is unknown
};

}  // namespace engine
