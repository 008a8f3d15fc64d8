# The product's code is built without exceptions: none of it throws or
# catches one. Its programs link src/main/no_exceptions_runtime.cpp, which ends
# the process where the standard library would throw, so that no part of the
# exception runtime is linked into them.
function(lumatrove_without_exceptions target)
  if(MINGW)
    target_compile_options(${target} PRIVATE -fno-exceptions)
  endif()
endfunction()
