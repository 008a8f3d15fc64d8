# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): the setup
# program is lumatrove-<version>-setup.exe and installs the files themselves.
# The ZIP's top-level folder is turned off for it here, as CPack's NSIS
# generator would do with a warning.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-setup")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
