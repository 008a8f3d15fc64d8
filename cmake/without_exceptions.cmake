# The product's code is built without exceptions: none of it throws or
# catches one. Its programs link src/main/no_exceptions_runtime.cpp, which ends
# the process where the standard library would throw, so that no part of the
# exception runtime is linked into them. A target built so links
# lumatrove_no_exceptions once, privately.
add_library(lumatrove_no_exceptions INTERFACE)
if(MINGW)
  target_compile_options(lumatrove_no_exceptions INTERFACE -fno-exceptions)
endif()
