/*
 * Finds the slot of an imported function by walking a loaded module's PE headers, swaps the
 * pointer in it, and writes the old pointer back when the patch goes. Run-time lookups are covered
 * by a hook on GetProcAddress that compares each request with a list of answers and passes the
 * rest on. Patches of the same slot must go in the reverse order of their making, since each one
 * restores what it found.
 */
#include "support/seam/import_patch.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/module_path.h"

namespace {

// DLL names are ASCII.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// This form of std::equal reads as many characters from b as a has, so the lengths must be
// compared first.
bool same_text_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// Writes one entry of the import address table, which the loader leaves
// read-only.
void write_slot(void** slot, void* value) {
  DWORD previous = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous)) {
    throw std::runtime_error("the import address table cannot be made writable");
  }
  // An atomic exchange, because other threads may be calling through the slot: they see the old
  // pointer or the new one, never a mixture.
  InterlockedExchangePointer(slot, value);
  VirtualProtect(slot, sizeof *slot, previous, &previous);
}

std::wstring file_name_of(HMODULE module) {
  const std::wstring path = module_path(module).value_or(std::wstring());
  const std::wstring_view full = path;
  const size_t separator = full.find_last_of(L"\\/");
  return std::wstring(separator == std::wstring_view::npos ? full : full.substr(separator + 1));
}

bool asks_for(const ProcLookup& wanted, HMODULE module, LPCSTR name) {
  // GetProcAddress takes an ordinal disguised as a pointer, with a value below 65536. Reading that
  // as text would fault, so both sides must be of the same kind before strcmp sees them.
  const bool by_ordinal = IS_INTRESOURCE(name);
  if (by_ordinal != (wanted.name == nullptr)) {
    return false;
  }
  const bool same_function =
      by_ordinal ? LOWORD(reinterpret_cast<UINT_PTR>(name)) == wanted.ordinal : std::strcmp(name, wanted.name) == 0;
  return same_function && CompareStringOrdinal(file_name_of(module).c_str(), -1, std::wstring(wanted.module).c_str(),
                                               -1, TRUE) == CSTR_EQUAL;
}

bool same_lookup(const ProcLookup& a, const ProcLookup& b) {
  // If either name is null, the lookups agree only when both are null and the ordinals match;
  // strcmp runs only on two real names.
  const bool same_function = a.name == nullptr || b.name == nullptr ? a.name == b.name && a.ordinal == b.ordinal
                                                                    : std::strcmp(a.name, b.name) == 0;
  return same_function && CompareStringOrdinal(std::wstring(a.module).c_str(), -1, std::wstring(b.module).c_str(), -1,
                                               TRUE) == CSTR_EQUAL;
}

}  // namespace

void** import_slot(std::string_view dll, std::string_view function) {
  return import_slot(GetModuleHandleW(nullptr), dll, function);
}

void** import_slot(HMODULE module, std::string_view dll, std::string_view function) {
  // A module handle is the address the image was loaded at, and the offsets in its headers count
  // from there.
  auto* const image = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A descriptor without a name ends the table. The search continues past a matching DLL that
  // lacks the function, as a module may hold several descriptors for one DLL.
  for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image + imports.VirtualAddress);
       descriptor->Name != 0; ++descriptor) {
    if (!same_text_ignoring_case(reinterpret_cast<const char*>(image + descriptor->Name), dll)) {
      continue;
    }
    // The names stay in the lookup table; the address table beside it holds
    // what the loader bound them to.
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(image + descriptor->OriginalFirstThunk);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(image + descriptor->FirstThunk);
    // The two tables run in parallel, so both pointers advance together, also past skipped
    // entries; otherwise a name would be paired with another function's address.
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
      // An import by ordinal holds a number where the others hold the offset of a name, so it must
      // not be followed.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        continue;
      }
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(image + names->u1.AddressOfData);
      if (function == reinterpret_cast<const char*>(by_name->Name)) {
        return reinterpret_cast<void**>(&addresses->u1.Function);
      }
    }
  }
  // Throwing stops a test whose replacement would otherwise never take effect.
  throw std::logic_error("the module does not import " + std::string(function) + " from " + std::string(dll));
}

// original_ is read through slot_, so slot_ must stay declared first, and the old pointer is saved
// before the slot is overwritten.
ScopedImportPatch::ScopedImportPatch(std::string_view dll, std::string_view function, void* replacement)
    : slot_(import_slot(dll, function)), original_(*slot_) {
  write_slot(slot_, replacement);
}

ScopedImportPatch::ScopedImportPatch(HMODULE module, std::string_view dll, std::string_view function, void* replacement)
    : slot_(import_slot(module, dll, function)), original_(*slot_) {
  write_slot(slot_, replacement);
}

ScopedImportPatch::~ScopedImportPatch() { write_slot(slot_, original_); }

// The hook is declared last, so both lists exist before the first intercepted call and outlive the
// hook. Its lambda holds this, which stays valid because the hook cannot be copied or moved.
ScopedProcAddresses::ScopedProcAddresses(std::vector<ProcAnswer> answers)
    : answers_(std::move(answers)), hook_([this](HMODULE module, LPCSTR name) { return answer(module, name); }) {}

FARPROC ScopedProcAddresses::answer(HMODULE module, LPCSTR name) {
  for (const ProcAnswer& answer : answers_) {
    if (asks_for(answer.lookup, module, name)) {
      // Only answered lookups are recorded, under the answer's own key; lookups passed on to the
      // system leave no trace in lookups_of.
      asked_.push_back(answer.lookup);
      return answer.function;
    }
  }
  // A plain GetProcAddress call here would go through the patched slot and enter this method again
  // without end.
  return GetProcAddressHook::real(module, name);
}

int ScopedProcAddresses::lookups_of(const ProcLookup& lookup) const {
  return static_cast<int>(
      std::count_if(asked_.begin(), asked_.end(), [&](const ProcLookup& asked) { return same_lookup(asked, lookup); }));
}
