#include "page_engine.h"

#include <winsock2.h>
#include <wincodec.h>
#include <wincrypt.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <map>
#include <thread>
#include <utility>

#include "base/argument_quoting.h"
#include "base/com_ptr.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "launcher/sockets.h"
#include "socket_library.h"
#include "standin.h"
#include "switches.h"

// The engine's programs and the folder of its profiles on the Linux side,
// set by the build (empty where it found none).
#ifndef STANDIN_NODE_PROGRAM
#define STANDIN_NODE_PROGRAM ""
#endif
#ifndef STANDIN_PAGE_ENGINE_SCRIPT
#define STANDIN_PAGE_ENGINE_SCRIPT ""
#endif
#ifndef STANDIN_CHROMIUM_PROGRAM
#define STANDIN_CHROMIUM_PROGRAM ""
#endif
#ifndef STANDIN_ENGINE_PROFILES
#define STANDIN_ENGINE_PROFILES ""
#endif

namespace {

// How long the adapter has to connect: Node.js starts in well under a
// second, on a busy machine in a few.
constexpr long CONNECT_WAIT_S = 30;

// A Linux path as Wine names it: on drive Z:.
std::wstring wine_path(std::string_view linux_path) {
  std::wstring path = L"Z:" + wide_from_utf8(linux_path);
  for (wchar_t& c : path) {
    c = c == L'/' ? L'\\' : c;
  }
  return path;
}

// The text as a JSON string, in UTF-8.
std::string json_string_from_text(std::wstring_view text) {
  std::string json = "\"";
  for (const char c : utf8_from_wide(text)) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::vector<BYTE> from_base64(std::string_view text) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                            nullptr)) {
    return {};
  }
  std::vector<BYTE> bytes(size);
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, bytes.data(), &size,
                            nullptr, nullptr)) {
    return {};
  }
  bytes.resize(size);
  return bytes;
}

// A PNG image as a top-down 32-bit bitmap, decoded by the system's imaging
// component; empty when it cannot be.
UniqueBitmap decoded_png(const std::vector<BYTE>& png) {
  UniqueComPtr<IWICImagingFactory> factory;
  UniqueComPtr<IWICStream> stream;
  UniqueComPtr<IWICBitmapDecoder> decoder;
  UniqueComPtr<IWICBitmapFrameDecode> frame;
  UniqueComPtr<IWICBitmapSource> pixels;
  UINT width = 0;
  UINT height = 0;
  if (png.empty() ||
      FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.put()))) ||
      FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put())) ||
      FAILED(decoder->GetFrame(0, frame.put())) ||
      FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), pixels.put())) ||
      FAILED(pixels->GetSize(&width, &height))) {
    return {};
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || FAILED(pixels->CopyPixels(nullptr, width * 4, width * 4 * height, static_cast<BYTE*>(bits)))) {
    return {};
  }
  return bitmap;
}

// Starts the adapter as a Linux program. Wine starts it, but gives neither
// its process id nor a handle that could wait for or end it: the adapter
// ends itself when its connection closes. It starts through the shell, with
// its standard streams on /dev/null: Wine would hand it this process's own,
// and a pipe a test's driver reads would stay open for as long as it runs.
bool start_adapter(std::uint16_t port) {
  const std::wstring program = wine_path("/bin/sh");
  const std::wstring arguments[] = {L"-c",
                                    L"exec \"$0\" \"$@\" </dev/null >/dev/null 2>&1",
                                    wide_from_utf8(STANDIN_NODE_PROGRAM),
                                    wide_from_utf8(STANDIN_PAGE_ENGINE_SCRIPT),
                                    std::to_wstring(port),
                                    wide_from_utf8(STANDIN_CHROMIUM_PROGRAM),
                                    wide_from_utf8(STANDIN_ENGINE_PROFILES)};
  auto command_line = compose_command_line(program, arguments);
  if (!command_line) {
    return false;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const BOOL created = CreateProcessW(program.c_str(), command_line->data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &started);
  trace("engine started " + std::string(created ? "TRUE" : "FALSE") + " process " +
        std::to_string(started.dwProcessId));
  // For a Linux program Wine hands back handles that name no process or
  // thread (waits and TerminateProcess fail on them): nothing to close.
  return created != FALSE;
}

}  // namespace

struct PageEngine::State {
  SocketLibraryUse library;  // first in, last out
  UniqueSocket connection;
  HWND window = nullptr;
  // Touched on the window's thread only.
  std::map<int, EnginePageEvents*> pages;
};

namespace {

// One line from the adapter, "<event> <page> <text>", carried out on the
// environment's thread.
void deliver_line(const std::shared_ptr<PageEngine::State>& state, std::string line) {
  const size_t first = line.find(' ');
  const size_t second = line.find(' ', first == std::string::npos ? first : first + 1);
  if (first == std::string::npos) {
    return;
  }
  std::string event = line.substr(0, first);
  const int page = std::atoi(line.c_str() + first + 1);
  std::string text = second == std::string::npos ? std::string() : line.substr(second + 1);
  std::vector<BYTE> png = event == "frame" ? from_base64(text) : std::vector<BYTE>();
  if (event == "frame") {
    text.clear();
  }
  auto delivery =
      make_delivery([state, event = std::move(event), page, text = std::move(text), png = std::move(png)]() mutable {
        const auto found = state->pages.find(page);
        if (found == state->pages.end()) {
          return;
        }
        EnginePageEvents* events = found->second;
        if (event == "message") {
          events->engine_message(wide_from_utf8(text));
        } else if (event == "loaded") {
          events->engine_loaded(wide_from_utf8(text));
        } else if (event == "frame") {
          events->engine_frame(decoded_png(png));
        } else if (event == "closed") {
          state->pages.erase(found);
          events->engine_closed();
        } else if (event == "failed") {
          events->engine_failed(text);
        }
      });
  // An event that cannot be queued is traced and lost, as the page has no
  // caller to tell.
  static_cast<void>(post_delivery_to(state->window, std::move(delivery)));
}

// Reads the adapter's lines until the connection closes.
void read_lines(std::shared_ptr<PageEngine::State> state) {
  std::string received;
  char buffer[1 << 16];
  for (;;) {
    const int length = recv(state->connection.get(), buffer, static_cast<int>(sizeof buffer), 0);
    if (length <= 0) {
      return;
    }
    received.append(buffer, static_cast<size_t>(length));
    size_t newline;
    while ((newline = received.find('\n')) != std::string::npos) {
      deliver_line(state, received.substr(0, newline));
      received.erase(0, newline + 1);
    }
  }
}

}  // namespace

bool page_engine_chosen() { return switch_value(STANDIN_PAGE_ENGINE_VARIABLE) == L"1"; }

std::shared_ptr<PageEngine> PageEngine::start(HWND window) {
  if (std::string_view(STANDIN_NODE_PROGRAM).empty() || std::string_view(STANDIN_CHROMIUM_PROGRAM).empty()) {
    trace("engine unavailable");
    return nullptr;
  }
  auto state = std::make_shared<State>();
  state->window = window;
  const UniqueSocket listener(WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (!listener || bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.get(), 1) != 0 ||
      getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      !start_adapter(ntohs(address.sin_port))) {
    trace("engine failed to start");
    return nullptr;
  }
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(listener.get(), &readable);
  timeval wait{CONNECT_WAIT_S, 0};
  if (select(0, &readable, nullptr, nullptr, &wait) != 1) {
    trace("engine did not connect");
    return nullptr;
  }
  state->connection = UniqueSocket(accept(listener.get(), nullptr, nullptr));
  if (!state->connection) {
    trace("engine did not connect");
    return nullptr;
  }
  const BOOL no_delay = TRUE;
  setsockopt(state->connection.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay),
             sizeof no_delay);
  trace("engine connected");
  std::thread(read_lines, state).detach();
  return std::make_shared<PageEngine>(std::move(state));
}

PageEngine::PageEngine(std::shared_ptr<State> state) : state_(std::move(state)) {}

PageEngine::~PageEngine() {
  // The reader sees the end and lets go of the connection, which closes it.
  shutdown(state_->connection.get(), SD_BOTH);
}

int PageEngine::open_page(EnginePageEvents* events, int width, int height) {
  const int page = ++pages_;
  state_->pages[page] = events;
  send("[\"page\"," + std::to_string(page) + "," + std::to_string(width) + "," + std::to_string(height) + "]");
  return page;
}

void PageEngine::close_page(int page) {
  if (state_->pages.erase(page) > 0) {
    send("[\"close\"," + std::to_string(page) + "]");
  }
}

void PageEngine::add_script(int page, std::wstring_view source) {
  send("[\"script\"," + std::to_string(page) + "," + json_string_from_text(source) + "]");
}

void PageEngine::navigate(int page, std::wstring_view url) {
  send("[\"navigate\"," + std::to_string(page) + "," + json_string_from_text(url) + "]");
}

void PageEngine::set_viewport(int page, int width, int height, bool visible) {
  send("[\"viewport\"," + std::to_string(page) + "," + std::to_string(width) + "," + std::to_string(height) + "," +
       (visible ? "true" : "false") + "]");
}

void PageEngine::set_scripts_enabled(int page, bool enabled) {
  send("[\"scripts\"," + std::to_string(page) + "," + (enabled ? "true" : "false") + "]");
}

void PageEngine::set_user_agent(int page, std::wstring_view user_agent) {
  send("[\"user-agent\"," + std::to_string(page) + "," + json_string_from_text(user_agent) + "]");
}

void PageEngine::send(std::string line) {
  line += '\n';
  size_t sent = 0;
  while (sent < line.size()) {
    const int length = ::send(state_->connection.get(), line.data() + sent, static_cast<int>(line.size() - sent), 0);
    if (length <= 0) {
      trace("engine connection lost");
      return;
    }
    sent += static_cast<size_t>(length);
  }
}
