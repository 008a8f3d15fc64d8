# The product's code stands in layers, each folder of src/ one library (the
# program in src/main) that may use only the folders listed for it. The layers
# form a graph, not a chain:
#
#   base             below everything
#   launcher         base
#   server           base, launcher
#   window/toolkit   base
#   window/web_view  base only
#   main             joins all: the program, and the event handler that
#                    joins the toolkit and the server
#
# Linking follows that graph, and every folder checks its includes when it is
# built, so that an include against the graph fails the build even where it
# would compile.

set(LUMATROVE_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_layer_includes.cmake)
set(LUMATROVE_STANDARD_HEADERS_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_standard_headers.cmake)

# lumatrove_layer_includes(<target> FOLDER <folder under src>
#                          MAY_INCLUDE <folders...>)
# Checks, before <target> is built, that the files of the current folder
# include only from their own folder and MAY_INCLUDE, and none of the
# standard headers the product leaves out.
function(lumatrove_layer_includes target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "FOLDER" "MAY_INCLUDE")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  file(GLOB layer_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DFOLDER=${LAYER_FOLDER}" "-DFILES=${layer_files}" -P ${LUMATROVE_STANDARD_HEADERS_CHECK}
    COMMAND ${CMAKE_COMMAND} "-DFOLDER=${LAYER_FOLDER}" "-DMAY_INCLUDE=${LAYER_MAY_INCLUDE}"
            "-DFILES=${layer_files}" -DSTAMP=${stamp} -P ${LUMATROVE_LAYER_CHECK}
    DEPENDS ${layer_files} ${LUMATROVE_LAYER_CHECK} ${LUMATROVE_STANDARD_HEADERS_CHECK}
    COMMENT "Checking the includes of src/${LAYER_FOLDER}" VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
endfunction()

# lumatrove_layer(<target> FOLDER <folder under src> MAY_INCLUDE <folders...>
#                 SOURCES <files...>)
# The static library of one folder, with its includes checked.
function(lumatrove_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "FOLDER" "MAY_INCLUDE;SOURCES")
  add_library(${target} STATIC ${LAYER_SOURCES})
  lumatrove_layer_includes(${target} FOLDER ${LAYER_FOLDER} MAY_INCLUDE ${LAYER_MAY_INCLUDE})
  target_link_libraries(${target} PRIVATE lumatrove_warnings lumatrove_no_exceptions)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()
