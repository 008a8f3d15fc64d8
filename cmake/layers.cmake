# The product's code stands in layers, each folder of src/ one static
# library that may use only the layers below it:
#
#   base <- launcher <- server <- window (toolkit, web_view, handler) <- main
#
# Linking follows that order, and every library checks its folder's includes
# when it is built, so that an include against the order fails the build
# even where it would compile.

set(LUMATROVE_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_layer_includes.cmake)

# lumatrove_layer(<target> FOLDER <folder under src> MAY_INCLUDE <folders...>
#                 SOURCES <files...>)
function(lumatrove_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "FOLDER" "MAY_INCLUDE;SOURCES")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  file(GLOB layer_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DFOLDER=${LAYER_FOLDER}" "-DMAY_INCLUDE=${LAYER_MAY_INCLUDE}"
            "-DFILES=${layer_files}" -DSTAMP=${stamp} -P ${LUMATROVE_LAYER_CHECK}
    DEPENDS ${layer_files} ${LUMATROVE_LAYER_CHECK}
    COMMENT "Checking the includes of src/${LAYER_FOLDER}" VERBATIM)
  add_library(${target} STATIC ${LAYER_SOURCES} ${stamp})
  target_link_libraries(${target} PRIVATE lumatrove_warnings lumatrove_no_exceptions)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()
