# Cross-compiles for Windows x86-64 with Clang and LLD instead of GCC: the
# same target, binutils, emulator and mingw-w64 headers and libraries as
# mingw-w64.cmake, and the C++ runtime (libstdc++, libgcc) of the mingw-w64
# GCC cross toolchain, which must be installed as well.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${MINGW_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${MINGW_TRIPLET})
set(CMAKE_AR ${MINGW_TRIPLET}-ar)
set(CMAKE_RANLIB ${MINGW_TRIPLET}-ranlib)

# Clang looks for GCC's files for the target only in a directory named by a
# plain version number, and Debian's is named "12-posix": ask the GCC cross
# compiler where they are and name them to Clang directly.
execute_process(COMMAND ${MINGW_TRIPLET}-g++-posix -print-file-name=libstdc++.a
                OUTPUT_VARIABLE MINGW_LIBSTDCXX_ARCHIVE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
cmake_path(GET MINGW_LIBSTDCXX_ARCHIVE PARENT_PATH MINGW_GCC_LIBRARY_DIR)
set(MINGW_LIBSTDCXX_INCLUDE_DIR ${MINGW_GCC_LIBRARY_DIR}/include/c++)
if(NOT IS_DIRECTORY "${MINGW_LIBSTDCXX_INCLUDE_DIR}")
  message(FATAL_ERROR "No libstdc++ headers of the mingw-w64 GCC cross compiler at '${MINGW_LIBSTDCXX_INCLUDE_DIR}'")
endif()

# The GCC target predefines __GXX_TYPEINFO_EQUALITY_INLINE as 0, and its
# libstdc++ was built so: type_info::operator== is out of line, in
# libstdc++.a. Clang does not predefine it, so the header would define the
# operator inline as well, and an unoptimised build (Debug) would link two
# definitions of it.
set(CMAKE_CXX_FLAGS_INIT "-stdlib++-isystem ${MINGW_LIBSTDCXX_INCLUDE_DIR} \
-stdlib++-isystem ${MINGW_LIBSTDCXX_INCLUDE_DIR}/${MINGW_TRIPLET} -stdlib++-isystem ${MINGW_LIBSTDCXX_INCLUDE_DIR}/backward \
-D__GXX_TYPEINFO_EQUALITY_INLINE=0")
# GCC's start files and libraries; -pthread links winpthread, which this
# libstdc++ (the posix thread model) needs, as the GCC posix driver does.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -B${MINGW_GCC_LIBRARY_DIR} -L${MINGW_GCC_LIBRARY_DIR} -pthread")
endforeach()
