/*
 * Turns OLE file drags into dispatcher events. Entering and dropping each read the paths afresh
 * from the data object; hovering and leaving receive no data object, so they rely on the
 * accepting_ flag set on entry. That flag also decides the effect reported back to the drag
 * source.
 */
#include "window/toolkit/drop_target.h"

#include <shellapi.h>

#include <string>
#include <utility>
#include <vector>

#include "base/com_implementation.h"

namespace {

// A storage medium that GetData filled in, released once read.
class ReceivedMedium {
 public:
  ReceivedMedium() = default;
  ReceivedMedium(const ReceivedMedium&) = delete;
  ReceivedMedium& operator=(const ReceivedMedium&) = delete;
  ~ReceivedMedium() {
    // After a failed GetData there is nothing to release.
    if (filled_) {
      ReleaseStgMedium(&medium_);
    }
  }

  bool fill_from(IDataObject* data, FORMATETC& format) {
    filled_ = SUCCEEDED(data->GetData(&format, &medium_));
    return filled_;
  }
  [[nodiscard]] HGLOBAL global() const { return medium_.hGlobal; }

 private:
  STGMEDIUM medium_{};
  bool filled_ = false;
};

// The paths of the files the data object carries; empty when it carries none.
std::vector<std::wstring> dropped_paths(IDataObject* data) {
  // Asks for the file list as a global memory handle; the index -1 means the whole content, not
  // one piece of it.
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  ReceivedMedium medium;
  std::vector<std::wstring> paths;
  if (data == nullptr || !medium.fill_from(data, format)) {
    return paths;
  }
  const auto drop = static_cast<HDROP>(medium.global());
  // The index 0xFFFFFFFF makes the call return the number of files instead of a path.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT index = 0; index < count; ++index) {
    // Without a buffer the call returns the length excluding the terminating NUL, but filling one
    // needs room for it. A path of 8 characters gets a buffer of 9, and the resize to the returned
    // 8 drops the NUL again.
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, index, path.data(), length + 1));
    paths.push_back(std::move(path));
  }
  return paths;
}

class DropTarget final : public ComImplementation<IDropTarget> {
 public:
  DropTarget(HWND window, std::shared_ptr<EventDispatcher> events) : window_(window), events_(std::move(events)) {}
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    const std::vector<std::wstring> paths = dropped_paths(data);
    accepting_ = !paths.empty();
    for (const std::wstring& path : paths) {
      events_->produce(FileHovered{window_, path});
    }
    return report_effect(effect);
  }

  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return report_effect(effect); }

  HRESULT STDMETHODCALLTYPE DragLeave() override {
    // A drag without files produced no FileHovered, so it gets no cancellation either.
    if (accepting_) {
      events_->produce(FileHoverCancelled{window_});
    }
    accepting_ = false;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    const std::vector<std::wstring> paths = dropped_paths(data);
    accepting_ = !paths.empty();
    for (const std::wstring& path : paths) {
      events_->produce(FileDropped{window_, path});
    }
    // Worked out before the flag is cleared; the other way round, an accepted drop would be
    // reported as DROPEFFECT_NONE.
    const HRESULT result = report_effect(effect);
    accepting_ = false;
    return result;
  }

 private:
  // Only Release destroys it.
  ~DropTarget() = default;

  // Files are taken as copies, when the source allows that.
  HRESULT report_effect(DWORD* effect) const {
    // On entry the value holds the effects the source allows, on return the one chosen. Copy and
    // move together become copy; move alone becomes none, even for files.
    if (effect == nullptr) {
      return E_INVALIDARG;
    }
    *effect = accepting_ && (*effect & DROPEFFECT_COPY) != 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }

  HWND window_;
  std::shared_ptr<EventDispatcher> events_;
  bool accepting_ = false;
};

}  // namespace

UniqueComPtr<IDropTarget> create_drop_target(HWND window, std::shared_ptr<EventDispatcher> events) {
  return UniqueComPtr<IDropTarget>(new DropTarget(window, std::move(events)));
}
