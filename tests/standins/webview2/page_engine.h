#pragma once

// The stand-in runtime's page engine: a headless Chromium behind an adapter
// in Node.js (page_engine.js), one for each environment, reached over a
// loopback connection. The environment's thread talks to it; what its pages
// do comes back through that thread's message queue.

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_resource.h"

// A bitmap the page window paints.
using UniqueBitmap = UniqueAny<HBITMAP, &DeleteObject, 0>;

// What a page of the engine tells its web view, on the environment's thread.
class EnginePageEvents {
 public:
  virtual void engine_message(std::wstring json) = 0;  // chrome.webview.postMessage
  virtual void engine_loaded(std::wstring title) = 0;  // the load event of a navigation
  virtual void engine_frame(UniqueBitmap frame) = 0;   // the page as rendered
  virtual void engine_closed() = 0;                    // window.close(), which Chromium let happen
  virtual void engine_failed(std::string what) = 0;    // a command the engine refused

 protected:
  ~EnginePageEvents() = default;
};

// Whether STANDIN_WEBVIEW2_PAGE_ENGINE asks for the engine.
bool page_engine_chosen();

class PageEngine {
 public:
  struct State;

  // Starts the adapter and waits until it has connected (Chromium is then
  // starting): blocks, so it runs on a thread of its own. Its events go
  // through the message queue of `window`'s thread. Null, traced, when the
  // engine cannot start.
  static std::shared_ptr<PageEngine> start(HWND window);
  explicit PageEngine(std::shared_ptr<State> state);
  PageEngine(const PageEngine&) = delete;
  PageEngine& operator=(const PageEngine&) = delete;
  // Closes the connection: the adapter ends Chromium and itself.
  ~PageEngine();

  // A new page of `width` x `height` pixels whose events go to `events`
  // until it is closed.
  int open_page(EnginePageEvents* events, int width, int height);
  void close_page(int page);
  void add_script(int page, std::wstring_view source);
  void navigate(int page, std::wstring_view url);
  void set_viewport(int page, int width, int height, bool visible);
  void set_scripts_enabled(int page, bool enabled);
  void set_user_agent(int page, std::wstring_view user_agent);

 private:
  void send(std::string line);

  std::shared_ptr<State> state_;
  int pages_ = 0;
};
