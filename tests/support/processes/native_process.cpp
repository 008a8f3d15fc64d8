/*
 * Starts a process through ntdll functions looked up at run time. RtlCreateProcessParametersEx
 * builds a parameter block, the standard handles are written straight into it, and
 * NtCreateUserProcess starts the program from that block and an image path. A function that is not
 * found, or a nonzero status, gives empty handles. The counted strings and the attribute only
 * point at text held elsewhere, so that text must outlive the calls that read it.
 */
#include "support/processes/native_process.h"

#include <winternl.h>

#include "base/system_function.h"
#include "base/unique_resource.h"

namespace {

// ntdll's process creation, declared as ntdll exports it: the headers at
// hand do not declare it.
constexpr ULONG_PTR PS_ATTRIBUTE_IMAGE_NAME = 0x20005;
constexpr ULONG PROCESS_CREATE_FLAGS_INHERIT_HANDLES = 0x4;
constexpr ULONG THREAD_CREATE_FLAGS_CREATE_SUSPENDED = 0x1;
// Marks the pointers inside the block as real addresses rather than offsets from its start.
constexpr ULONG RTL_USER_PROCESS_PARAMETERS_NORMALIZED = 0x1;

// One input for the process creation: value points at the data and size is its length in bytes.
// return_length stays null, as nothing is reported back for the one attribute used here.
struct PsAttribute {
  ULONG_PTR attribute;
  SIZE_T size;
  void* value;
  SIZE_T* return_length;
};

struct PsAttributeList {
  SIZE_T total_length;
  // One entry is all the call below needs, so sizeof the list is also its total length: 8 + 32 =
  // 40 bytes on x64.
  PsAttribute attributes[1];
};

// PS_CREATE_INFO: its size, the state the call leaves, and room for what the
// call reports back (88 bytes in all on x64).
struct PsCreateInfo {
  SIZE_T size;
  ULONG state;
  BYTE output[76];
};
// 8 bytes of size, 4 of state and 76 of output, without padding. A 32-bit build, where size takes
// 4 bytes, would come to 84 and stop here instead of passing a wrong layout to the system.
static_assert(sizeof(PsCreateInfo) == 88);

// The leading fields of RTL_USER_PROCESS_PARAMETERS, up to the standard
// handles.
struct ProcessParametersHead {
  ULONG maximum_length;
  ULONG length;
  ULONG flags;
  ULONG debug_flags;
  HANDLE console_handle;
  ULONG console_flags;
  // These three are written through a cast, so their offsets must match ntdll's block. On x64 they
  // lie at 32, 40 and 48, with 4 bytes of padding after console_flags.
  HANDLE standard_input;
  HANDLE standard_output;
  HANDLE standard_error;
};

using CreateParametersFunction = NTSTATUS(NTAPI*)(void** parameters, UNICODE_STRING* image_path,
                                                  UNICODE_STRING* dll_path, UNICODE_STRING* current_directory,
                                                  UNICODE_STRING* command_line, void* environment,
                                                  UNICODE_STRING* window_title, UNICODE_STRING* desktop,
                                                  UNICODE_STRING* shell_info, UNICODE_STRING* runtime_data,
                                                  ULONG flags);
using DestroyParametersFunction = NTSTATUS(NTAPI*)(void* parameters);
using CreateUserProcessFunction = NTSTATUS(NTAPI*)(HANDLE* process, HANDLE* thread, ACCESS_MASK process_access,
                                                   ACCESS_MASK thread_access, void* process_attributes,
                                                   void* thread_attributes, ULONG process_flags, ULONG thread_flags,
                                                   void* parameters, PsCreateInfo* create_info,
                                                   PsAttributeList* attributes);

// The block was allocated by ntdll, so it goes back through ntdll's own function and not through
// delete or LocalFree.
void destroy_process_parameters(void* parameters) {
  if (const auto destroy = loaded_system_function<DestroyParametersFunction>("ntdll", "RtlDestroyProcessParameters")) {
    destroy(parameters);
  }
}
using UniqueProcessParameters = UniqueAny<void*, &destroy_process_parameters, 0>;

// A counted view of the text; the text must outlive it.
UNICODE_STRING counted(const std::wstring& text) {
  // UNICODE_STRING counts bytes, not characters, and leaves the terminating null out: 300
  // characters give 600. The count is 16 bits wide, so the text must not exceed 32767 characters.
  const auto bytes = static_cast<USHORT>(text.size() * sizeof(wchar_t));
  return UNICODE_STRING{bytes, bytes, const_cast<wchar_t*>(text.c_str())};
}

}  // namespace

NativeProcess create_process_natively(const std::wstring& program, const std::wstring& command_line,
                                      const std::wstring& environment, const std::wstring& current_directory,
                                      HANDLE standard_error) {
  // Both functions are looked up before anything is allocated, so leaving early has nothing to
  // undo.
  const auto create_parameters =
      loaded_system_function<CreateParametersFunction>("ntdll", "RtlCreateProcessParametersEx");
  const auto create_user_process = loaded_system_function<CreateUserProcessFunction>("ntdll", "NtCreateUserProcess");
  if (create_parameters == nullptr || create_user_process == nullptr) {
    return {};
  }
  UNICODE_STRING image_path = counted(program);
  UNICODE_STRING directory = counted(current_directory);
  UNICODE_STRING command = counted(command_line);
  void* raw_parameters = nullptr;
  // A null directory makes the child start in the test's own; an empty counted string would be a
  // different request.
  if (create_parameters(&raw_parameters, &image_path, nullptr, current_directory.empty() ? nullptr : &directory,
                        &command, const_cast<wchar_t*>(environment.c_str()), nullptr, nullptr, nullptr, nullptr,
                        RTL_USER_PROCESS_PARAMETERS_NORMALIZED) != 0) {
    return {};
  }
  const UniqueProcessParameters parameters(raw_parameters);
  auto* head = static_cast<ProcessParametersHead*>(parameters.get());
  head->standard_input = nullptr;
  head->standard_output = nullptr;
  head->standard_error = standard_error;

  const std::wstring nt_path = L"\\??\\" + program;
  PsAttributeList attributes{};
  attributes.total_length = sizeof attributes;
  attributes.attributes[0] = PsAttribute{PS_ATTRIBUTE_IMAGE_NAME, nt_path.size() * sizeof(wchar_t),
                                         const_cast<wchar_t*>(nt_path.c_str()), nullptr};
  PsCreateInfo create_info{};
  create_info.size = sizeof create_info;
  HANDLE process = nullptr;
  HANDLE thread = nullptr;
  // Handle inheritance has to be asked for here: the standard_error value in the block means
  // something in the child only if the handle itself was inherited under the same value.
  if (create_user_process(&process, &thread, PROCESS_ALL_ACCESS, THREAD_ALL_ACCESS, nullptr, nullptr,
                          PROCESS_CREATE_FLAGS_INHERIT_HANDLES, THREAD_CREATE_FLAGS_CREATE_SUSPENDED, parameters.get(),
                          &create_info, &attributes) != 0) {
    return {};
  }
  return NativeProcess{UniqueHandle(process), UniqueHandle(thread)};
}
