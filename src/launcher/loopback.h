#pragma once

#include <string_view>

// The IPv4 loopback address, on which the local server listens and is
// reached: the port is chosen there, the server is told to listen there,
// the readiness wait connects there and the local start URL names it.
inline constexpr std::string_view LOOPBACK_ADDRESS = "127.0.0.1";
