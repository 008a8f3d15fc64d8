# Stages the files of a test setup and makes the setup with cpack, the way
# the application's packaging does, with the test build's parts:
#   BUILD_DIR    the test build, installed as it installs (cmake --install)
#   STAGE        the folder the installation is laid out in
#   ASSETS       the folder installed as assets/
#   RUNTIME      a folder installed as webview2/, or empty
#   CPACK_CONFIG the CPack configuration that makes the setup from STAGE
#   PACKAGE_DIR  where cpack puts it
file(REMOVE_RECURSE "${STAGE}" "${PACKAGE_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}" OUTPUT_QUIET
                COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${BUILD_DIR}/standins/rove.exe" "${STAGE}/rove.exe")
file(COPY "${ASSETS}/" DESTINATION "${STAGE}/assets")
if(RUNTIME)
  file(COPY "${RUNTIME}/" DESTINATION "${STAGE}/webview2")
endif()
execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" --config "${CPACK_CONFIG}" -B "${PACKAGE_DIR}" OUTPUT_QUIET
                COMMAND_ERROR_IS_FATAL ANY)
