#pragma once

#include <windows.h>

#include <string>

#include "base/unique_handle.h"

struct NativeProcess {
  UniqueHandle process;
  UniqueHandle thread;
};

// Starts a program through NtCreateUserProcess, the system service beneath
// CreateProcessW, which takes a program path of any length where Wine's
// CreateProcessW refuses one over 260 characters. The child inherits the
// inheritable handles, gets `environment` (a Unicode block) and
// `current_directory`, and has `standard_error` as its only standard handle,
// as CreateProcessW with STARTF_USESTDHANDLES would give it. Its primary
// thread starts suspended, as with CREATE_SUSPENDED. Empty handles when the
// system refuses.
NativeProcess create_process_natively(const std::wstring& program, const std::wstring& command_line,
                                      const std::wstring& environment, const std::wstring& current_directory,
                                      HANDLE standard_error);
