# The vendor's WebView2 SDK (the NuGet package Microsoft.Web.WebView2) at the
# one version the launcher is tested with. Tests and packaging take the
# vendor's WebView2Loader.dll and WebView2.h from it; the launcher itself
# builds without it, from our own declarations.
#
# scripts/install-deps fetches it with `dotnet restore` into
# build/webview2-sdk; a machine without dotnet names an unpacked package
# folder in LUMATROVE_WEBVIEW2_SDK. Either way its files must be those of the
# pinned version (webview2_sdk/SHA256SUMS). Where it is missing, the tests
# that need it are skipped, except with the environment variable CI set to a
# true value, where configuring the tests fails. Sets:
#   LUMATROVE_WEBVIEW2_SDK_VERSION  the pinned version
#   LUMATROVE_WEBVIEW2_SDK_DIR      the package folder, empty where there is none
#   LUMATROVE_WEBVIEW2_SDK_MISSING  what is missing and how to supply it, where it is

set(webview2_sdk_files "${CMAKE_CURRENT_LIST_DIR}/webview2_sdk")
file(STRINGS "${webview2_sdk_files}/webview2_sdk.csproj" pinned
     REGEX "PackageDownload Include=\"Microsoft.Web.WebView2\" Version=\"\\[[0-9.]+\\]\"")
string(REGEX REPLACE ".*Version=\"\\[([0-9.]+)\\]\".*" "\\1" LUMATROVE_WEBVIEW2_SDK_VERSION "${pinned}")

set(LUMATROVE_WEBVIEW2_SDK "" CACHE PATH
    "An unpacked Microsoft.Web.WebView2 ${LUMATROVE_WEBVIEW2_SDK_VERSION} package (empty: the one scripts/install-deps fetches)")

set(fetched_sdk
    "${CMAKE_SOURCE_DIR}/build/webview2-sdk/packages/microsoft.web.webview2/${LUMATROVE_WEBVIEW2_SDK_VERSION}")
if(LUMATROVE_WEBVIEW2_SDK)
  if(NOT IS_DIRECTORY "${LUMATROVE_WEBVIEW2_SDK}")
    message(FATAL_ERROR "LUMATROVE_WEBVIEW2_SDK names no directory: '${LUMATROVE_WEBVIEW2_SDK}'")
  endif()
  set(LUMATROVE_WEBVIEW2_SDK_DIR "${LUMATROVE_WEBVIEW2_SDK}")
elseif(IS_DIRECTORY "${fetched_sdk}")
  set(LUMATROVE_WEBVIEW2_SDK_DIR "${fetched_sdk}")
else()
  set(LUMATROVE_WEBVIEW2_SDK_DIR "")
  set(LUMATROVE_WEBVIEW2_SDK_MISSING
      "the WebView2 SDK ${LUMATROVE_WEBVIEW2_SDK_VERSION} is missing: run scripts/install-deps (needs dotnet) or configure with -DLUMATROVE_WEBVIEW2_SDK=<unpacked Microsoft.Web.WebView2 ${LUMATROVE_WEBVIEW2_SDK_VERSION} package>")
  # On CI the launcher-level tests must run: a build of the tests without the
  # SDK stops here instead of skipping them.
  set(continuous_integration "$ENV{CI}")
  # (The leading space keeps CMake from wrapping the message: it stays one line.)
  if(continuous_integration AND LUMATROVE_BUILD_TESTS)
    message(FATAL_ERROR " ${LUMATROVE_WEBVIEW2_SDK_MISSING}")
  endif()
  message(STATUS "${LUMATROVE_WEBVIEW2_SDK_MISSING}")
endif()

if(LUMATROVE_WEBVIEW2_SDK_DIR)
  file(STRINGS "${webview2_sdk_files}/SHA256SUMS" sums)
  foreach(line IN LISTS sums)
    string(REGEX MATCH "^([0-9a-f]+)  (.+)$" matched "${line}")
    set(file "${LUMATROVE_WEBVIEW2_SDK_DIR}/${CMAKE_MATCH_2}")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "The WebView2 SDK in '${LUMATROVE_WEBVIEW2_SDK_DIR}' has no ${CMAKE_MATCH_2}")
    endif()
    file(SHA256 "${file}" actual)
    if(NOT actual STREQUAL CMAKE_MATCH_1)
      message(FATAL_ERROR "${file} is not the one of Microsoft.Web.WebView2 ${LUMATROVE_WEBVIEW2_SDK_VERSION} "
                          "(SHA-256 ${actual}, expected ${CMAKE_MATCH_1})")
    endif()
  endforeach()
  set(LUMATROVE_VENDOR_WEBVIEW2_LOADER "${LUMATROVE_WEBVIEW2_SDK_DIR}/build/native/x64/WebView2Loader.dll")
  set(LUMATROVE_VENDOR_WEBVIEW2_INCLUDE_DIR "${LUMATROVE_WEBVIEW2_SDK_DIR}/build/native/include")
  set(LUMATROVE_VENDOR_WEBVIEW2_LICENSE "${LUMATROVE_WEBVIEW2_SDK_DIR}/LICENSE.txt")
endif()

# A test that stands for tests needing the SDK where it is missing: it
# prints one line saying so, and ctest counts it as skipped.
function(lumatrove_skipped_test name missing)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${missing}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endfunction()
