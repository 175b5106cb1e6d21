# The program is built from layers, one folder of src/ each, every layer a
# static library that names the layers it uses. A layer sees the headers of
# exactly those layers: its include path holds one folder per allowed layer,
# each with a single link to that layer's source folder. An include that runs
# the wrong way ("reports/..." from input/) therefore fails to compile.
#
#   q7r_layer(<name> SOURCES <files...> [USES <layers...>])
#
# makes the library q7r_<name> from src/<name>/<files>. A layer with no
# sources is a library of headers only.
function(q7r_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "FOLDER" "SOURCES;USES")
  if(NOT LAYER_FOLDER)
    set(LAYER_FOLDER ${name})
  endif()
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  if(NOT EXISTS ${root}/${LAYER_FOLDER})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${LAYER_FOLDER} ${root}/${LAYER_FOLDER} SYMBOLIC)
  endif()
  set(target q7r_${name})
  if(LAYER_SOURCES)
    list(TRANSFORM LAYER_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/${LAYER_FOLDER}/)
    add_library(${target} STATIC ${LAYER_SOURCES})
    target_include_directories(${target} PUBLIC ${root})
    set(uses PUBLIC)
    q7r_set_options(${target})
    set_property(GLOBAL APPEND PROPERTY Q7R_LAYER_SOURCES ${LAYER_SOURCES})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    set(uses INTERFACE)
  endif()
  foreach(used IN LISTS LAYER_USES)
    target_link_libraries(${target} ${uses} q7r_${used})
  endforeach()
endfunction()
