#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The service's home page: "https://<host>/home" (default port, so none named).
std::string online_start_url(std::string_view online_host);

// The local server's application page: "http://127.0.0.1:<port>/lum".
std::string local_start_url(std::uint16_t port);
