#include "launcher/start_url.h"

#include "launcher/loopback.h"

std::string online_start_url(std::string_view online_host) { return "https://" + std::string(online_host) + "/home"; }

std::string local_start_url(std::uint16_t port) {
  return "http://" + std::string(LOOPBACK_ADDRESS) + ":" + std::to_string(port) + "/lum";
}
