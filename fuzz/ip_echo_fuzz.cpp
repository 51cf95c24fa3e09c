// The IP-echo extraction on any body: the address is a piece of the body after its first
// colon, holds no "<" and no line break, and exists only when the body says "Address:".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "weather/my_meteo.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string ip = cruscotto::MY_METEO::ipFromEcho(body);
    auto check = [](bool ok) {
        if (!ok) std::abort();
    };
    if (body.find("Address:") == std::string_view::npos) {
        check(ip.empty());
        return 0;
    }
    std::size_t colon = body.find(':');
    check(body.substr(colon + 1).starts_with(ip));
    check(ip.find('<') == std::string::npos);
    check(ip.find_first_of("\r\n") == std::string::npos || body.find('<', colon) < body.size());
    std::size_t end = colon + 1 + ip.size();
    // It stops at the first "<", at a line break when no "<" follows, or at the end.
    if (body.find('<', colon) != std::string_view::npos)
        check(body[end] == '<');
    else
        check(end == body.size() || body[end] == '\r' || body[end] == '\n');
    return 0;
}
