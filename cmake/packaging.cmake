# The installation directory, as `cmake --install` and the CPack ZIP lay it
# out. The launcher finds every part beside itself:
#
#   lumatrove.exe       the launcher, built here
#   WebView2Loader.dll  the vendor's WebView2 loader, which lumatrove.exe
#                       imports when it starts
#   WebView2Loader.LICENSE.txt  its licence, when it comes from the SDK
#   rove.exe            the local web server
#   assets/             the local web application that rove.exe serves
#   webview2/           optional: a fixed-version WebView2 runtime, used
#                       instead of an installed one
#
# Only lumatrove.exe comes from this build. WebView2Loader.dll comes by
# default from the vendor's WebView2 SDK the build found
# (cmake/webview2_sdk.cmake), with the SDK's licence beside it as
# WebView2Loader.LICENSE.txt: the licence asks that a binary redistribution
# reproduce its notice. The application's packaging names the other parts,
# or another loader, with the cache variables below; each is installed,
# under the name above, when set, and left out when empty. A set variable
# that names nothing stops the configuration. The tests' stand-ins and
# programs have no install rules: they are never part of an installation.

set(LUMATROVE_WEBVIEW2_LOADER "" CACHE FILEPATH
    "The vendor's WebView2Loader.dll (x64), installed beside lumatrove.exe (empty: the WebView2 SDK's)")
set(LUMATROVE_SERVER "" CACHE FILEPATH
    "The local web server, installed beside lumatrove.exe as rove.exe")
set(LUMATROVE_ASSETS "" CACHE PATH
    "Directory whose contents are installed as assets/")
set(LUMATROVE_WEBVIEW2_RUNTIME "" CACHE PATH
    "Directory of a fixed-version WebView2 runtime, installed as webview2/ (optional)")

function(lumatrove_require_existing variable kind)
  set(path "${${variable}}")
  if(kind STREQUAL "file" AND (NOT EXISTS "${path}" OR IS_DIRECTORY "${path}"))
    message(FATAL_ERROR "${variable} names no file: '${path}'")
  elseif(kind STREQUAL "directory" AND NOT IS_DIRECTORY "${path}")
    message(FATAL_ERROR "${variable} names no directory: '${path}'")
  endif()
endfunction()

install(TARGETS lumatrove RUNTIME DESTINATION .)

if(LUMATROVE_WEBVIEW2_LOADER)
  lumatrove_require_existing(LUMATROVE_WEBVIEW2_LOADER file)
  install(PROGRAMS "${LUMATROVE_WEBVIEW2_LOADER}" DESTINATION . RENAME WebView2Loader.dll)
elseif(LUMATROVE_VENDOR_WEBVIEW2_LOADER)
  install(PROGRAMS "${LUMATROVE_VENDOR_WEBVIEW2_LOADER}" DESTINATION .)
  install(FILES "${LUMATROVE_VENDOR_WEBVIEW2_LICENSE}" DESTINATION . RENAME WebView2Loader.LICENSE.txt)
elseif(NOT LUMATROVE_BUILD_TESTS)
  message(WARNING "No WebView2Loader.dll for the installation: ${LUMATROVE_WEBVIEW2_SDK_MISSING}, "
                  "or name one with -DLUMATROVE_WEBVIEW2_LOADER")
endif()
if(LUMATROVE_SERVER)
  lumatrove_require_existing(LUMATROVE_SERVER file)
  install(PROGRAMS "${LUMATROVE_SERVER}" DESTINATION . RENAME rove.exe)
endif()
if(LUMATROVE_ASSETS)
  lumatrove_require_existing(LUMATROVE_ASSETS directory)
  install(DIRECTORY "${LUMATROVE_ASSETS}/" DESTINATION assets)
endif()
if(LUMATROVE_WEBVIEW2_RUNTIME)
  lumatrove_require_existing(LUMATROVE_WEBVIEW2_RUNTIME directory)
  install(DIRECTORY "${LUMATROVE_WEBVIEW2_RUNTIME}/" DESTINATION webview2 USE_SOURCE_PERMISSIONS)
endif()

# `cpack` in the build directory makes lumatrove-<version>-win64.zip, whose
# one top-level folder is the installation directory above.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME lumatrove)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
