#pragma once

// How the stand-in runtime loads a page: an http URL is requested over a
// socket as a browser requests it; anything else is not fetched.

#include <windows.h>

#include <string>

// What a navigation's request gave.
struct PageFetch {
  bool fetched = false;  // false: not an http URL of a loopback host
  HRESULT error = S_OK;  // the request failed (resolving, connecting, reading)
  int status = 0;        // the response's status code
  std::string content_type;
  std::string title;  // the document's <title>, as sent
};

// Requests `url` with an HTTP/1.1 GET (Host, an Accept of HTML, no keeping
// the connection) and waits for the whole response, at most a few seconds.
// Blocks: the runtime calls it on a thread of its own.
PageFetch fetch_page(const std::wstring& url);

// The trace line of a navigation's result:
//   navigation "<url>" <status> "<content type>" "<title>"
//   navigation "<url>" failed <HRESULT>
//   navigation "<url>" not fetched
std::string traced_fetch(const std::wstring& url, const PageFetch& fetch);
