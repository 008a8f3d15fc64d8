#pragma once

#include <winsock2.h>

// One use of the Windows socket library (2.2), for as long as the value
// lives: started when made, and cleaned up when it goes if it started.
class SocketLibraryUse {
 public:
  SocketLibraryUse() noexcept : error_(start()) {}
  SocketLibraryUse(const SocketLibraryUse&) = delete;
  SocketLibraryUse& operator=(const SocketLibraryUse&) = delete;
  ~SocketLibraryUse() {
    if (error_ == 0) {
      WSACleanup();
    }
  }

  // WSAStartup's error; 0 when the library started.
  [[nodiscard]] int error() const noexcept { return error_; }

 private:
  static int start() noexcept {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }

  int error_;
};
