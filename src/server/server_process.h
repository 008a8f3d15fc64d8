#pragma once

#include "base/unique_handle.h"

// The started local server: the process and primary-thread handles that
// process creation returned. Releasing it closes both handles; it never ends
// the server.
struct ServerProcess {
  UniqueHandle process;
  UniqueHandle thread;
};
