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
# Two more variables are no part of it: the Evergreen runtime's
# bootstrapper, which only the setup program carries and runs, and the
# signing command (docs/installer.md).

set(LUMATROVE_WEBVIEW2_LOADER "" CACHE FILEPATH
    "The vendor's WebView2Loader.dll (x64), installed beside lumatrove.exe (empty: the WebView2 SDK's)")
set(LUMATROVE_SERVER "" CACHE FILEPATH
    "The local web server, installed beside lumatrove.exe as rove.exe")
set(LUMATROVE_ASSETS "" CACHE PATH
    "Directory whose contents are installed as assets/")
set(LUMATROVE_WEBVIEW2_RUNTIME "" CACHE PATH
    "Directory of a fixed-version WebView2 runtime, installed as webview2/ (optional)")
set(LUMATROVE_WEBVIEW2_BOOTSTRAPPER "" CACHE FILEPATH
    "The Evergreen WebView2 runtime's bootstrapper, which the setup runs where no runtime is installed (optional)")
set(LUMATROVE_SIGN_COMMAND "" CACHE STRING
    "A command (a list) that signs, in place, the file whose path is appended to it (optional)")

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
# one top-level folder is the installation directory above, and beside it,
# where makensis is found, the setup program lumatrove-<version>-setup.exe,
# which installs the same files (cmake/setup/NSIS.template.in, described in
# docs/installer.md).
if(LUMATROVE_WEBVIEW2_BOOTSTRAPPER)
  lumatrove_require_existing(LUMATROVE_WEBVIEW2_BOOTSTRAPPER file)
  if(LUMATROVE_WEBVIEW2_RUNTIME)
    message(FATAL_ERROR "LUMATROVE_WEBVIEW2_BOOTSTRAPPER is for a setup without a runtime of its own, "
                        "and LUMATROVE_WEBVIEW2_RUNTIME names one")
  endif()
endif()
find_program(LUMATROVE_MAKENSIS makensis DOC "NSIS's compiler, which makes the setup program")
set(CPACK_GENERATOR ZIP)
if(LUMATROVE_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
  set(CPACK_NSIS_EXECUTABLE "${LUMATROVE_MAKENSIS}")
else()
  message(STATUS "No makensis: cpack makes the ZIP alone")
endif()
set(CPACK_PACKAGE_NAME lumatrove)
set(CPACK_PACKAGE_VENDOR LUMATROVE)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The setup's own script, found by CPack's NSIS generator by its name, and
# each generator's file name.
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/setup")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/setup/generator_options.cmake")
if(LUMATROVE_WEBVIEW2_RUNTIME)
  set(CPACK_LUMATROVE_PRIVATE_RUNTIME 1)
else()
  set(CPACK_LUMATROVE_PRIVATE_RUNTIME 0)
endif()
set(CPACK_LUMATROVE_WEBVIEW2_BOOTSTRAPPER "${LUMATROVE_WEBVIEW2_BOOTSTRAPPER}")

# Signing: lumatrove.exe where each package's files are staged, before the
# package is made; the setup and its uninstaller as makensis writes them.
if(LUMATROVE_SIGN_COMMAND)
  include("${CMAKE_CURRENT_LIST_DIR}/setup/sign_command.cmake")
  lumatrove_shell_command(CPACK_LUMATROVE_SIGN_SHELL_COMMAND ${LUMATROVE_SIGN_COMMAND})
  set(CPACK_LUMATROVE_SIGN_COMMAND "${LUMATROVE_SIGN_COMMAND}")
  set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/setup/sign_staged_launcher.cmake")
endif()
include(CPack)
