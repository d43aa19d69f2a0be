/*
 * Searches response headers from the back, so the last of several duplicates wins.
 */
#include "engine/http/http_request.hpp"

namespace engine {

std::string HttpResponse::header(const std::string& lower_name) const {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (it->first == lower_name) return it->second;
    return {};
}

}  // namespace engine
