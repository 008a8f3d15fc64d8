# Fails when a header of the compatibility folder would include itself, or
# another header of that folder, on a file system that ignores case (NTFS on
# Windows). There an include whose name, case-folded, is that of a header of
# the folder finds that header, whatever case the name is written in here,
# where the file system keeps case. Such an include must be an #include_next,
# which searches only the folders after the compatibility folder, and every
# header must be read once only (#pragma once).
#   cmake -DFOLDER=<compatibility folder> -P check_case_folded_includes.cmake

file(GLOB_RECURSE headers RELATIVE ${FOLDER} ${FOLDER}/*.h)
if(NOT headers)
  message(FATAL_ERROR "No headers in ${FOLDER}")
endif()
set(folded_names "")
foreach(header IN LISTS headers)
  string(TOLOWER "${header}" folded)
  list(APPEND folded_names "${folded}")
endforeach()

set(violations "")
foreach(header IN LISTS headers)
  file(STRINGS ${FOLDER}/${header} once REGEX "^[ \t]*#[ \t]*pragma[ \t]+once")
  if(NOT once)
    string(APPEND violations "\n  ${header} has no #pragma once")
  endif()
  file(STRINGS ${FOLDER}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" included "${line}")
    string(TOLOWER "${included}" folded)
    list(FIND folded_names "${folded}" found)
    if(NOT found EQUAL -1)
      list(GET headers ${found} target)
      string(APPEND violations "\n  ${header} includes ${included}, which is ${target} where case is ignored")
    endif()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "Includes that find a header of ${FOLDER} where case is ignored:${violations}")
endif()
list(LENGTH headers count)
message(STATUS "${count} header(s) of ${FOLDER}: no include finds one of them where case is ignored")
