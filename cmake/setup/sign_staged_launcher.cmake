# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once the files of a package are
# staged: signs the staged lumatrove.exe with CPACK_LUMATROVE_SIGN_COMMAND,
# which gets the file's path as its last argument. The build's own
# lumatrove.exe stays as it was built.
file(GLOB_RECURSE launchers "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/lumatrove.exe")
if(NOT launchers)
  message(FATAL_ERROR "No lumatrove.exe staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY} to sign")
endif()
foreach(launcher IN LISTS launchers)
  execute_process(COMMAND ${CPACK_LUMATROVE_SIGN_COMMAND} "${launcher}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Signing ${launcher} failed: ${status}")
  endif()
endforeach()
