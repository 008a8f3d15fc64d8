# Build flags that keep the programs free of build paths, time stamps and any
# runtime DLL of the compiler, so that two builds of the same sources give
# byte-identical programs wherever the sources and the build directory lie.
if(MINGW)
  # Link the C and C++ runtimes in: the programs import system DLLs only
  # (and WebView2Loader.dll).
  add_link_options(-static)
  # Source paths as the source tree names them, e.g. src/main/main.cpp, in
  # __FILE__ and in the source locations of the reports.
  add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
  # A PE header time stamp of zero instead of the time of the link.
  add_link_options(LINKER:--no-insert-timestamp)
  # Release programs carry no symbol table and no debug information: none is
  # compiled, and the runtime libraries linked in bring their own.
  add_link_options($<$<CONFIG:Release,MinSizeRel>:-s>)
  # Archives with zero time stamps, owners and modes in their member headers.
  foreach(language C CXX)
    set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${language}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
  endforeach()
endif()
if(MSVC)
  # The static C and C++ runtime (/MT): the programs import system DLLs only
  # (and WebView2Loader.dll), and need no Visual C++ redistributable.
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  # No manifest: the link would otherwise embed its default one as a
  # resource, and the programs carry none.
  add_link_options(/MANIFEST:NO)
endif()
