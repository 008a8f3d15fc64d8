# The product's code is built without exceptions: none of it throws or
# catches one. Its programs link src/main/no_exceptions_runtime.cpp, which ends
# the process where the standard library would throw, so that no part of the
# exception runtime is linked into them. A target built so links
# lumatrove_no_exceptions once, privately.
add_library(lumatrove_no_exceptions INTERFACE)
if(MINGW)
  target_compile_options(lumatrove_no_exceptions INTERFACE -fno-exceptions)
elseif(MSVC)
  # CMake's default flags turn exceptions on for every target (/EHsc); here
  # each target says which it is. _HAS_EXCEPTIONS=0 makes Microsoft's
  # standard library raise through its handler where it would throw (the
  # runtime above defines it); without it, its headers would not compile
  # cleanly with exceptions off (C4530).
  string(REGEX REPLACE "(^| )/EHsc( |$)" " " CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS}")
  target_compile_options(lumatrove_no_exceptions INTERFACE /EHs-c-)
  target_compile_definitions(lumatrove_no_exceptions INTERFACE _HAS_EXCEPTIONS=0)
endif()
