# Fails when a file of src/<FOLDER> includes <regex>. Microsoft's static
# runtime defines std::_Xregex_error, which <regex> calls, in one object with
# the other std::_X* functions, which src/main/no_exceptions_runtime.cpp
# defines for the build without exceptions: a use of <regex> would link that
# object, and each of those functions would be defined twice (LNK2005).
# Every build checks it, so that it fails here before a Windows build does.
#   cmake -DFOLDER=... -DFILES=... -P check_standard_headers.cmake

set(violations "")
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<regex>")
  if(lines)
    cmake_path(GET file FILENAME name)
    string(APPEND violations "\n  src/${FOLDER}/${name} includes <regex>")
  endif()
endforeach()
if(violations)
  message(FATAL_ERROR "The product includes no <regex>: Microsoft's static runtime defines its "
                      "std::_Xregex_error beside the std::_X* functions that "
                      "src/main/no_exceptions_runtime.cpp defines, and its link would define each twice:"
                      "${violations}")
endif()
