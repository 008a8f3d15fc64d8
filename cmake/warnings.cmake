# Strict warnings as errors, and build flags that keep the binaries free of
# build paths and of any runtime DLL of the compiler.
function(lumatrove_strict_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX /utf-8)
  else()
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
      -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wnull-dereference
      -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough -Werror
      -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
  endif()
endfunction()

if(MINGW)
  add_link_options(-static)
endif()
