# Installs BUILD_DIR into INSTALL_DIR and fails unless the installation is
# lumatrove.exe alone, identical to the one built, with the vendor's loader
# VENDOR_LOADER (and its licence) where the build has the SDK. The build
# must hold the stand-ins and test programs, or there would be nothing to
# leave out.
foreach(built lumatrove.exe standins/rove.exe standins/WebView2Loader.dll unit_tests.exe e2e_tests.exe)
  if(NOT EXISTS "${BUILD_DIR}/${built}")
    message(FATAL_ERROR "The build holds no ${built}: nothing to check")
  endif()
endforeach()

file(REMOVE_RECURSE "${INSTALL_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${INSTALL_DIR}"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed LIST_DIRECTORIES true RELATIVE "${INSTALL_DIR}" "${INSTALL_DIR}/*")
set(expected "lumatrove.exe")
if(VENDOR_LOADER)
  set(expected "WebView2Loader.LICENSE.txt;WebView2Loader.dll;lumatrove.exe")
endif()
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "The installation holds '${installed}' instead of '${expected}'")
endif()
if(VENDOR_LOADER)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${VENDOR_LOADER}" "${INSTALL_DIR}/WebView2Loader.dll"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${BUILD_DIR}/lumatrove.exe" "${INSTALL_DIR}/lumatrove.exe"
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${INSTALL_DIR}")
