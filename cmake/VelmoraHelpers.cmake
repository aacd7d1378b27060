# One OBJECT library per folder of src/ (a layer); all of them are linked into the one
# `velmora` shared library.
#
# A layer sees the headers of its own folder and of the layers it depends on, and nothing
# else: its headers are reachable only through forwarding headers staged under
# build/layers/<target>/<folder>/, which reach a target through the usage requirements of
# the layers it links. An include of a higher layer's header therefore fails to compile.
#
# PRIVATE_DEPENDS are layers the layer's own sources use but its headers never show: the
# layers above it do not see them (the screens see services, never the repositories behind).
function(velmora_layer name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  set(stage ${CMAKE_BINARY_DIR}/layers/${name})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${ARG_FOLDER}/*.h)
  foreach(header ${headers})
    file(CONFIGURE OUTPUT ${stage}/${header}
         CONTENT "#include \"${PROJECT_SOURCE_DIR}/src/${header}\"\n" @ONLY)
  endforeach()

  list(TRANSFORM ARG_SOURCES PREPEND ${ARG_FOLDER}/)
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${stage})
  target_compile_definitions(${name} PRIVATE VELMORA_LIBRARY)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  if(ARG_PRIVATE_DEPENDS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VELMORA_LAYERS ${name})
endfunction()

# A Qt Test program run headless by CTest.
function(velmora_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE velmora velmora_test_support Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VELMORA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  add_test(NAME ${name} COMMAND ${name})
  set_property(GLOBAL APPEND PROPERTY VELMORA_TEST_PROGRAMS ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}" TIMEOUT 600)
endfunction()

# A Google Benchmark program; it gets a main() with a QCoreApplication unless it defines
# its own (OWN_MAIN: it brings main() itself, e.g. for a QGuiApplication).
function(velmora_add_benchmark name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "" ${ARGN})
  if(ARG_OWN_MAIN)
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  else()
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/bench/bench_main.cpp)
  endif()
  target_link_libraries(${name} PRIVATE velmora velmora_test_support benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY VELMORA_BENCHMARK_PROGRAMS ${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()
