# One OBJECT library per layer; all of them are linked into the one `velmora`
# shared library, so the dependency direction between layers stays visible here.
function(velmora_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE VELMORA_LIBRARY)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# A Qt Test program run headless by CTest.
function(velmora_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE velmora velmora_test_support Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VELMORA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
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
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()
