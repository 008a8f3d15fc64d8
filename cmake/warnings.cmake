# Strict warnings as errors, for every target of ours: each links
# lumatrove_warnings once, privately, so that the flags apply to its own
# sources and never travel to the targets that link it.
add_library(lumatrove_warnings INTERFACE)
if(MSVC)
  target_compile_options(lumatrove_warnings INTERFACE /W4 /WX /utf-8)
else()
  target_compile_options(lumatrove_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wcast-qual -Wnull-dereference
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough -Wundef
    # An owner with a destructor but an implicit copy would close twice.
    -Wdeprecated-copy-dtor
    -Woverloaded-virtual -Wsuggest-override -Wzero-as-null-pointer-constant
    # MSVC names a struct and a class differently at link time.
    -Wmismatched-tags
    # A function defined without a declaration belongs in an anonymous namespace.
    $<$<CXX_COMPILER_ID:GNU>:-Wmissing-declarations>
    $<$<CXX_COMPILER_ID:Clang>:-Wmissing-prototypes>
    $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wduplicated-branches -Wlogical-op>
    $<$<CXX_COMPILER_ID:Clang>:-Wcomma -Wunreachable-code>
    -Werror)
endif()
