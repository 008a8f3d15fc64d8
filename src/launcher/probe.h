#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::uint16_t ONLINE_PORT = 443;
// The wait for the online service's connection, in seconds.
inline constexpr long PROBE_TIMEOUT_SECONDS = 2;

// True when `host` accepts a TCP connection on `port` within
// PROBE_TIMEOUT_SECONDS. Only the first resolved address is tried; nothing is
// sent, and every failure means no.
bool probe_online(std::string_view host, std::uint16_t port);
