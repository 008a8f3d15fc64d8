/*
 * Drives the drop target through its COM interface as a drag source would, and compares the
 * effects it answers and the events it reports. DraggedData plays the source, while DropFixture
 * joins a real target to a dispatcher whose handler records into a log. The tests call DragEnter,
 * DragOver, DragLeave and Drop directly, then turn the log into short texts with paths_of. The
 * last test follows the reference counts until the target is destroyed.
 */
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "unit/event_recorder.h"
#include "window/toolkit/drop_target.h"

namespace {

// An arbitrary value, not the handle of a window made here; the tests only compare it with the
// window named in the events.
const HWND SOME_WINDOW = reinterpret_cast<HWND>(0x1234);

// A drag source's data: a list of files (CF_HDROP), or nothing a drop target
// can take.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
// Offers its files solely as CF_HDROP in global memory. With an empty list QueryGetData refuses
// every format, which stands for a drag without files.
class DraggedData final : public IDataObject {
 public:
  explicit DraggedData(std::vector<std::wstring> files) : files_(std::move(files)) {}
  DraggedData(const DraggedData&) = delete;
  DraggedData& operator=(const DraggedData&) = delete;
  ~DraggedData() = default;

  // Hands out the pointer without counting it, since AddRef and Release do nothing here. The
  // object must therefore outlive each pointer taken from it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
      *object = static_cast<IDataObject*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the test's stack: counting is not needed.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) {
      return DV_E_FORMATETC;
    }
    // DROPFILES, then each path with its terminator, then one more.
    std::wstring paths;
    for (const std::wstring& file : files_) {
      paths += file;
      paths += L'\0';
    }
    paths += L'\0';
    // For C:\a.txt alone the list has 8 characters and 2 terminators, 10 units or 20 bytes, after
    // the header of 20 bytes: 40 in all.
    const SIZE_T size = sizeof(DROPFILES) + paths.size() * sizeof(wchar_t);
    const HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(global));
    // The offset from the start of the block to the first path, which here follows the header
    // directly.
    header->pFiles = sizeof(DROPFILES);
    // Marks the paths as UTF-16; without it they would be read as ANSI text.
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), paths.data(), paths.size() * sizeof(wchar_t));
    GlobalUnlock(global);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = global;
    // With no object named here, the memory passes to the caller, who frees it through
    // ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    // The tymed field is a set of flags, so a caller that accepts other media besides global
    // memory is served too.
    return !files_.empty() && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) != 0 ? S_OK
                                                                                                   : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  std::vector<std::wstring> files_;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The target is declared last and so is released first, while the fixture still holds the
// dispatcher and the log.
struct DropFixture {
  std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
  std::shared_ptr<EventDispatcher> events = std::make_shared<EventDispatcher>(nullptr);
  UniqueComPtr<IDropTarget> target;

  DropFixture() {
    events->start(make_event_handler(RecordingHandler(log, always_wait)));
    // Drops whatever was recorded while the dispatcher started, so that the log holds only what
    // the drag causes.
    log->events.clear();
    target = create_drop_target(SOME_WINDOW, events);
  }
};

// Gives one line for each drag event, in the order reported, and passes over events of other
// kinds.
std::vector<std::wstring> paths_of(const std::vector<Event>& events) {
  std::vector<std::wstring> paths;
  for (const Event& event : events) {
    if (const auto* hovered = std::get_if<FileHovered>(&event)) {
      paths.push_back(L"hovered " + hovered->path);
    } else if (const auto* dropped = std::get_if<FileDropped>(&event)) {
      paths.push_back(L"dropped " + dropped->path);
    } else if (std::holds_alternative<FileHoverCancelled>(event)) {
      paths.push_back(L"cancelled");
    }
  }
  return paths;
}

}  // namespace

TEST(DropTarget, TakesDraggedFilesAsCopiesAndReportsEachFile) {
  DropFixture fixture;
  DraggedData files({L"C:\\data\\one.txt", L"C:\\data\\two words.png"});
  // The effect goes both ways: in, it holds what the source allows; out, what the target chose. It
  // is therefore set again before each call.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  ASSERT_EQ(fixture.target.get()->DragEnter(&files, MK_LBUTTON, POINTL{10, 10}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  // DragOver gets no data object, so the answer has to come from what the target kept from
  // DragEnter.
  ASSERT_EQ(fixture.target.get()->DragOver(MK_LBUTTON, POINTL{20, 20}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(fixture.target.get()->Drop(&files, 0, POINTL{20, 20}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));

  // All files are reported as hovered before the first is dropped, and a drop adds no
  // cancellation. DragOver reports nothing.
  const std::vector<std::wstring> expected = {L"hovered C:\\data\\one.txt", L"hovered C:\\data\\two words.png",
                                              L"dropped C:\\data\\one.txt", L"dropped C:\\data\\two words.png"};
  EXPECT_EQ(paths_of(fixture.log->events), expected);
  for (const Event& event : fixture.log->events) {
    if (const auto* dropped = std::get_if<FileDropped>(&event)) {
      EXPECT_EQ(dropped->window, SOME_WINDOW);
    }
  }
}

TEST(DropTarget, RefusesWhatItCannotTakeAndReportsADragThatLeaves) {
  struct Case {
    const char* drag;
    std::vector<std::wstring> files;
    DWORD allowed;
    DWORD effect;
    std::vector<std::wstring> events;
  };
  // Files the source only lets move are still reported as hovered, and cancelled on leaving,
  // although the effect is none. A drag without files causes no event at all, not even a
  // cancellation.
  const Case cases[] = {
      {"files, leaving again", {L"C:\\a.txt"}, DROPEFFECT_COPY, DROPEFFECT_COPY, {L"hovered C:\\a.txt", L"cancelled"}},
      {"no files", {}, DROPEFFECT_COPY, DROPEFFECT_NONE, {}},
      {"files the source only lets move",
       {L"C:\\a.txt"},
       DROPEFFECT_MOVE,
       DROPEFFECT_NONE,
       {L"hovered C:\\a.txt", L"cancelled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    DropFixture fixture;
    DraggedData data(c.files);
    DWORD effect = c.allowed;
    // A refused drag still returns S_OK; the refusal shows only in the effect.
    ASSERT_EQ(fixture.target.get()->DragEnter(&data, MK_LBUTTON, POINTL{1, 1}, &effect), S_OK);
    EXPECT_EQ(effect, c.effect);
    ASSERT_EQ(fixture.target.get()->DragLeave(), S_OK);
    EXPECT_EQ(paths_of(fixture.log->events), c.events);
  }
}

TEST(DropTarget, IsACountedComObject) {
  DropFixture fixture;
  IDropTarget* target = fixture.target.get();
  // One reference is the fixture's own, the other the target's.
  EXPECT_EQ(fixture.events.use_count(), 2) << "the target holds the event dispatcher";

  IUnknown* unknown = nullptr;
  ASSERT_EQ(target->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(target));
  // Starts as a value other than null, to show that a failed query clears the pointer.
  IDataObject* not_offered = reinterpret_cast<IDataObject*>(0x1);
  EXPECT_EQ(target->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&not_offered)), E_NOINTERFACE);
  EXPECT_EQ(not_offered, nullptr);

  // The fixture holds one reference and the query above added a second, so this makes three. The
  // two releases that follow leave the fixture's alone.
  EXPECT_EQ(target->AddRef(), 3u);
  EXPECT_EQ(target->Release(), 2u);
  EXPECT_EQ(unknown->Release(), 1u);
  fixture.target.reset();
  EXPECT_EQ(fixture.events.use_count(), 1) << "the last release destroys the target";
}
