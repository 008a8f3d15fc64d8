// The matched WebView2 floor: the minimal WebView2 host (web_view_host.cpp)
// plus the calls the launcher must make on its main window, made in the
// launcher's order and doing nothing more than those calls:
//   - before the window shows, its taskbar button through the taskbar list
//     (CoCreateInstance, HrInit, AddTab);
//   - once it shows, an OLE drop target registered for the window (the host
//     has initialised OLE), one that refuses every drag;
//   - then a subclass through comctl32's SetWindowSubclass that passes every
//     message on, and takes the drop target off as the window goes.
// Like the host it allocates nothing through the C++ runtime: the drop
// target is a static object.
#include "bench/matched_floor.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shobjidl.h>

#include "base/com_implementation.h"
#include "base/com_ptr.h"
#include "bench/web_view_host.h"

template <>
inline constexpr IID IID_OF<ITaskbarList> = {
    0x56fdf342, 0xfd6d, 0x11d0, {0x95, 0x8a, 0x00, 0x60, 0x97, 0xc9, 0xa0, 0x90}};
template <>
inline constexpr IID IID_OF<IDropTarget> = {
    0x00000122, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

constexpr CLSID TASKBAR_LIST_CLASS = {0x56fdf344, 0xfd6d, 0x11d0, {0x95, 0x8a, 0x00, 0x60, 0x97, 0xc9, 0xa0, 0x90}};
constexpr UINT_PTR SUBCLASS_ID = 1;

class RefusingDropTarget final : public ComImplementation<IDropTarget> {
 public:
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return refuse(effect); }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return refuse(effect); }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override { return refuse(effect); }

 private:
  static HRESULT refuse(DWORD* effect) {
    if (effect == nullptr) {
      return E_INVALIDARG;
    }
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
};

// Static, with the reference it holds from the start never given up: OLE's
// releases never delete it.
RefusingDropTarget drop_target;

void add_taskbar_button(HWND window) {
  UniqueComPtr<ITaskbarList> taskbar;
  if (SUCCEEDED(CoCreateInstance(TASKBAR_LIST_CLASS, nullptr, CLSCTX_INPROC_SERVER, IID_OF<ITaskbarList>,
                                 reinterpret_cast<void**>(taskbar.put()))) &&
      SUCCEEDED(taskbar->HrInit())) {
    taskbar->AddTab(window);
  }
}

LRESULT CALLBACK pass_on(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message == WM_DESTROY) {
    RevokeDragDrop(window);
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, pass_on, SUBCLASS_ID);
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

void register_drop_target_and_subclass(HWND window) {
  RegisterDragDrop(window, &drop_target);
  SetWindowSubclass(window, pass_on, SUBCLASS_ID, 0);
}

}  // namespace

int main() {
  return run_web_view_host(MATCHED_FLOOR_TITLE.data(), {add_taskbar_button, register_drop_target_and_subclass});
}
