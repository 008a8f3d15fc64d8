# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): the setup
# program is lumatrove-<version>-setup.exe and installs the files themselves,
# without the ZIP's top-level folder.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-setup")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
