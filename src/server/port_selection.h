#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The port used when the system cannot give a free one.
inline constexpr std::uint16_t FALLBACK_PORT = 8730;

// A free TCP port on 127.0.0.1: the port the system assigned to a listener
// bound to port 0, which is closed again before returning. FALLBACK_PORT when
// any step fails; nothing is reported.
std::uint16_t select_local_port();

// The port of a local address as getsockname returned it (`length` bytes of
// it valid): IPv4 or IPv6, read in network byte order from bytes 2 and 3.
// None for any other family. A length shorter than the family's address form
// breaks the system call's contract and is a fatal stop.
std::optional<std::uint16_t> port_of_local_address(std::span<const std::byte> address, int length);
