# lumatrove_shell_command(<variable> <command> <argument>...)
# The command as one line for a POSIX shell, each word in single quotes, as
# makensis runs its finalize commands. A word holding a quote, a backtick or
# a dollar sign stops the configuration: the line is also NSIS text.
function(lumatrove_shell_command variable)
  set(line "")
  foreach(word IN LISTS ARGN)
    if(word MATCHES "['\"`$]")
      message(FATAL_ERROR "LUMATROVE_SIGN_COMMAND: the word '${word}' holds a quote, backtick or dollar sign; "
                          "name a script that holds it instead")
    endif()
    string(APPEND line " '${word}'")
  endforeach()
  string(STRIP "${line}" line)
  set(${variable} "${line}" PARENT_SCOPE)
endfunction()
