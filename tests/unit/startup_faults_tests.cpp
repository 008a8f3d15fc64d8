// The launcher core's branches that only a refusing or lacking system
// reaches: the main thread's preparation, the directory test's fallbacks and
// the monitor scale, with their calls failed, recorded or answered through
// the test program's import table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/text.h"
#include "launcher/process_entry.h"
#include "support/seam/import_patch.h"
#include "support/system/files.h"
#include "support/system/temp_dir.h"
#include "window/toolkit/dpi.h"

namespace {

using AddHandlerHook = Hook<"kernel32.dll", "AddVectoredExceptionHandler", decltype(AddVectoredExceptionHandler)>;
using StackGuaranteeHook = Hook<"kernel32.dll", "SetThreadStackGuarantee", decltype(SetThreadStackGuarantee)>;
using CreateFileHook = Hook<"kernel32.dll", "CreateFileW", decltype(CreateFileW)>;
using FindFirstHook = Hook<"kernel32.dll", "FindFirstFileExW", decltype(FindFirstFileExW)>;
using InformationExHook = Hook<"kernel32.dll", "GetFileInformationByHandleEx", decltype(GetFileInformationByHandleEx)>;
using InformationHook = Hook<"kernel32.dll", "GetFileInformationByHandle", decltype(GetFileInformationByHandle)>;

// The calls seen during one case, in order. It is shared at namespace level because
// recording_set_thread_description is a plain function and cannot capture a local; each case
// clears it before it starts.
std::vector<std::string> thread_steps;

// Takes the place of the system function and records which thread was named and how.
// GetCurrentThread returns a constant pseudo handle, so a real handle to the same thread would be
// recorded as "other thread".
HRESULT WINAPI recording_set_thread_description(HANDLE thread, PCWSTR description) {
  thread_steps.push_back(std::string("SetThreadDescription(") +
                         (thread == GetCurrentThread() ? "current thread" : "other thread") + ", " +
                         utf8_from_wide(description) + ")");
  return S_OK;
}

}  // namespace

// Runs the preparation once with SetThreadDescription available and once without, and compares the
// whole list of steps, so a missing, extra or reordered call fails the case. The second case
// expects the first two steps unchanged: a missing function costs only the thread's name.
TEST(MainThreadPreparation, ReportsOverflowsGuaranteesTheStackAndNamesTheThread) {
  struct Case {
    const char* system;
    // The address the run-time lookup answers with; null plays a system that lacks the function.
    FARPROC set_thread_description;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"with SetThreadDescription",
       as_proc(recording_set_thread_description),
       {"AddVectoredExceptionHandler(last)", "SetThreadStackGuarantee(20480)",
        "SetThreadDescription(current thread, main)"}},
      {"without SetThreadDescription",
       nullptr,
       {"AddVectoredExceptionHandler(last)", "SetThreadStackGuarantee(20480)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    thread_steps.clear();
    PVOID handler = nullptr;
    {
      const ProcLookup lookup{L"kernel32.dll", "SetThreadDescription"};
      const ScopedProcAddresses lookups({{lookup, c.set_thread_description}});
      const AddHandlerHook add_handler([&](ULONG first, PVECTORED_EXCEPTION_HANDLER function) {
        // A first argument of zero asks Windows to call the handler after those already
        // registered.
        thread_steps.push_back(first == 0 ? "AddVectoredExceptionHandler(last)" : "AddVectoredExceptionHandler(first)");
        // The real registration goes ahead and its handle is kept, so that the handler can be
        // removed again below.
        handler = AddHandlerHook::real(first, function);
        return handler;
      });
      const StackGuaranteeHook guarantee([](PULONG reserve) {
        // The size is read before the real call, because SetThreadStackGuarantee writes the
        // previous guarantee back through the same pointer.
        thread_steps.push_back("SetThreadStackGuarantee(" + std::to_string(*reserve) + ")");
        return StackGuaranteeHook::real(reserve);
      });
      prepare_main_thread();
      // One lookup is expected in both cases, also where the answer is null.
      EXPECT_EQ(lookups.lookups_of(lookup), 1) << "looked up at run time";
    }
    // Without this, each case would leave one more handler registered in the test process for the
    // tests that follow.
    RemoveVectoredExceptionHandler(handler);
    EXPECT_EQ(thread_steps, c.steps);
  }
}

TEST(DirectoryTestFallbacks, AnOpenThatIsRefusedIsAnsweredFromTheEntry) {
  const TempDir root;
  ASSERT_TRUE(make_directory(root / L"folder"));
  ASSERT_TRUE(write_file(root / L"file", "not a folder"));
  struct Case {
    const char* what;
    const wchar_t* name;
    DWORD open_error;
    bool entry_is_link;      // the entry reads as a symbolic link
    bool second_open_fails;  // the open without following fails too
    bool directory;
    int opens;        // CreateFileW calls
    int entry_reads;  // FindFirstFileExW calls
  };
  const Case cases[] = {
      {"access denied, a folder", L"folder", ERROR_ACCESS_DENIED, false, false, true, 1, 1},
      {"sharing violation, a folder", L"folder", ERROR_SHARING_VIOLATION, false, false, true, 1, 1},
      {"access denied, a file", L"file", ERROR_ACCESS_DENIED, false, false, false, 1, 1},
      {"access denied, a link that cannot be followed", L"folder", ERROR_ACCESS_DENIED, true, false, false, 1, 1},
      {"cannot access, a folder", L"folder", ERROR_CANT_ACCESS_FILE, false, false, true, 2, 0},
      {"cannot access, the entry cannot be opened either", L"folder", ERROR_CANT_ACCESS_FILE, false, true, false, 2, 0},
      {"any other error", L"folder", ERROR_FILE_NOT_FOUND, false, false, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int opens = 0;
    int entry_reads = 0;
    bool second_open_without_following = false;
    bool directory = false;
    {
      const CreateFileHook open([&](LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE model) {
        ++opens;
        if (opens == 1 || c.second_open_fails) {
          SetLastError(opens == 1 ? c.open_error : ERROR_ACCESS_DENIED);
          return INVALID_HANDLE_VALUE;
        }
        second_open_without_following = (flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
        return CreateFileHook::real(path, access, share, security, disposition, flags, model);
      });
      const FindFirstHook entry([&](LPCWSTR path, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS search,
                                    LPVOID filter, DWORD flags) {
        ++entry_reads;
        const HANDLE found = FindFirstHook::real(path, level, data, search, filter, flags);
        if (c.entry_is_link && found != INVALID_HANDLE_VALUE) {
          auto* entry_data = static_cast<WIN32_FIND_DATAW*>(data);
          entry_data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
          entry_data->dwReserved0 = IO_REPARSE_TAG_SYMLINK;
        }
        return found;
      });
      directory = is_directory(root / c.name);
    }
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(opens, c.opens);
    EXPECT_EQ(entry_reads, c.entry_reads);
    if (c.opens == 2 && !c.second_open_fails) {
      EXPECT_TRUE(second_open_without_following) << "the entry itself is opened, without following it";
    }
  }
}

TEST(DirectoryTestFallbacks, AFileSystemThatRefusesTheAttributeQueryIsAnsweredFromTheFullInformation) {
  const TempDir root;
  ASSERT_TRUE(make_directory(root / L"folder"));
  ASSERT_TRUE(write_file(root / L"file", "not a folder"));
  struct Case {
    const char* what;
    const wchar_t* name;
    bool reads_as_reparse_point;  // the full information says so
    bool full_information_fails;
    bool directory;
  };
  const Case cases[] = {
      {"a folder", L"folder", false, false, true},
      {"a file", L"file", false, false, false},
      {"a folder whose full information is refused too", L"folder", false, true, false},
      {"a reparse point, whose tag cannot be had", L"folder", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int attribute_queries = 0;
    int full_queries = 0;
    bool directory = true;
    {
      const InformationExHook refused([&](HANDLE, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID, DWORD) {
        EXPECT_EQ(kind, FileAttributeTagInfo);
        ++attribute_queries;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      });
      const InformationHook full([&](HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
        ++full_queries;
        if (c.full_information_fails) {
          SetLastError(ERROR_ACCESS_DENIED);
          return FALSE;
        }
        const BOOL result = InformationHook::real(file, information);
        if (c.reads_as_reparse_point) {
          information->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        }
        return result;
      });
      directory = is_directory(root / c.name);
    }
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(attribute_queries, 1);
    EXPECT_EQ(full_queries, 1);
    if (!c.full_information_fails && !c.reads_as_reparse_point) {
      EXPECT_EQ(directory, is_directory(root / c.name)) << "the same answer as the one query's";
    }
  }
}

namespace {

using CreateDirectoryHook = Hook<"kernel32.dll", "CreateDirectoryW", decltype(CreateDirectoryW)>;

// A CreateFileW call's arguments but the path, as text.
std::string described_open(DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                           HANDLE model) {
  return "access " + std::to_string(access) + ", share " + std::to_string(share) +
         (security != nullptr ? ", security" : "") + ", disposition " + std::to_string(disposition) + ", flags " +
         std::to_string(flags) + (model != nullptr ? ", template" : "");
}

}  // namespace

// The directory test opens for attribute queries alone, sharing everything,
// with the flag that opens a directory; a path it cannot access it opens
// again without following it; a refused open reads the entry's basic
// information by name.
TEST(DirectoryTestArguments, AreTheOnesItsStepsFix) {
  const TempDir root;
  ASSERT_TRUE(make_directory(root / L"folder"));
  const DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const std::string open = described_open(0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const std::string open_entry = described_open(0, share_all, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  struct Case {
    const char* what;
    DWORD first_error;  // 0: the first open succeeds
    std::vector<std::string> opens;
    std::vector<std::string> entry_reads;
  };
  const std::string entry_read = "level " + std::to_string(FindExInfoBasic) + ", search " +
                                 std::to_string(FindExSearchNameMatch) + ", no filter, flags 0";
  const Case cases[] = {
      {"opened", 0, {open}, {}},
      {"cannot access", ERROR_CANT_ACCESS_FILE, {open, open_entry}, {}},
      {"access denied", ERROR_ACCESS_DENIED, {open}, {entry_read}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> opens;
    std::vector<std::string> entry_reads;
    {
      const CreateFileHook opening([&](LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                       DWORD disposition, DWORD flags, HANDLE model) {
        opens.push_back(described_open(access, share, security, disposition, flags, model));
        if (opens.size() == 1 && c.first_error != 0) {
          SetLastError(c.first_error);
          return INVALID_HANDLE_VALUE;
        }
        return CreateFileHook::real(path, access, share, security, disposition, flags, model);
      });
      const FindFirstHook entry([&](LPCWSTR path, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS search,
                                    LPVOID filter, DWORD flags) {
        entry_reads.push_back("level " + std::to_string(level) + ", search " + std::to_string(search) +
                              (filter != nullptr ? ", a filter" : ", no filter") + ", flags " + std::to_string(flags));
        return FindFirstHook::real(path, level, data, search, filter, flags);
      });
      EXPECT_TRUE(is_directory(root / L"folder"));
    }
    EXPECT_EQ(opens, c.opens);
    EXPECT_EQ(entry_reads, c.entry_reads);
  }
}

// Directories are made with the user's default security.
TEST(DirectoryCreationArguments, GiveNoSecurityAttributes) {
  const TempDir root;
  std::vector<bool> with_attributes;
  {
    const CreateDirectoryHook creating([&](LPCWSTR path, LPSECURITY_ATTRIBUTES attributes) {
      with_attributes.push_back(attributes != nullptr);
      return CreateDirectoryHook::real(path, attributes);
    });
    EXPECT_EQ(create_directory_all(root / L"lumatrove\\state"), static_cast<DWORD>(ERROR_SUCCESS));
  }
  // The directory, refused for its missing parent; the parent; the directory.
  EXPECT_EQ(with_attributes, std::vector<bool>(3, false));
}

namespace {

// Leaves both outputs unwritten, so a caller that ignored the result would work with values nobody
// set.
HRESULT WINAPI failing_get_dpi_for_monitor(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*) { return E_FAIL; }

// Answers only for the primary monitor and its effective DPI. A query for another monitor or DPI
// type gets E_INVALIDARG and so cannot yield the 1.5 that the last case expects.
HRESULT WINAPI get_dpi_for_monitor_at_150_percent(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* x, UINT* y) {
  if (monitor != MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY) || type != MDT_EFFECTIVE_DPI) {
    return E_INVALIDARG;
  }
  *x = 144;
  *y = 144;
  return S_OK;
}

}  // namespace

// Expects a scale of 1.0 both where the function is missing and where it fails. With an answer of
// 144 DPI the scale is 144 / 96 = 1.5, as 96 DPI is 100 % on Windows.
TEST(PrimaryMonitorScale, IsOneWhereTheSystemCannotTell) {
  struct Case {
    const char* system;
    FARPROC get_dpi_for_monitor;
    double scale;
  };
  const Case cases[] = {
      {"GetDpiForMonitor missing", nullptr, 1.0},
      {"GetDpiForMonitor failing", as_proc(failing_get_dpi_for_monitor), 1.0},
      {"the primary monitor's effective DPI at 150 %", as_proc(get_dpi_for_monitor_at_150_percent), 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    const ScopedProcAddresses lookups({{{L"shcore.dll", "GetDpiForMonitor"}, c.get_dpi_for_monitor}});
    // Exact comparison works here, since 1.0 and 1.5 have exact binary forms.
    EXPECT_EQ(primary_monitor_scale(), c.scale);
  }
}
