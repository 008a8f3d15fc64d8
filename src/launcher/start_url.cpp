#include "launcher/start_url.h"

std::string online_start_url(std::string_view online_host) {
  return "https://" + std::string(online_host) + "/home";
}

std::string local_start_url(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/lum"; }
