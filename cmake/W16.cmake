# Build functions for the suite's modules on the w16 layer.
#
#   w16_library(NAME DEF file.def [RC file.rc] [RC_DEPENDS files...] SOURCES ... [LINK ...])
#       A shared library NAME.so in the program directory, built with hidden
#       visibility and -Bsymbolic, carrying the export table generated from its
#       module-definition file and the resources compiled from its script. RC_DEPENDS
#       names files made during the build that the script includes.
#   w16_program(NAME [RC file.rc] SOURCES ... [LINK ...])
#       A program whose WinMain the layer calls.
#   w16_tests(NAME SOURCES ... [LINK ...])
#       A GoogleTest program, each test run by CTest in a process of its own with a
#       fresh layer home (see platform/testing/test_main.cpp). Suites whose name ends in
#       "Child" are entry points that a test starts in a process of its own (a session
#       peer, a WinExec child, the SDL host under a virtual display): they are not
#       discovered as tests; what starts them runs them on purpose.

set(W16_TOOLS_DIR ${CMAKE_BINARY_DIR}/tools)

function(_w16_resources target module rc)
  set(made ${ARGN})
  get_filename_component(rc_abs ${rc} ABSOLUTE)
  get_filename_component(rc_dir ${rc_abs} DIRECTORY)
  set(pre ${CMAKE_CURRENT_BINARY_DIR}/${module}.rc.i)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${module}_resources.cpp)
  file(GLOB_RECURSE pictures CONFIGURE_DEPENDS ${rc_dir}/*.xpm)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_C_COMPILER} -E -x c -MD -MF ${pre}.d -MT ${out}
            "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>"
            -DRC_INVOKED ${rc_abs} -o ${pre}
    COMMAND w16rc --module ${module} --base-dir ${rc_dir} ${pre} ${out}
    DEPENDS ${rc_abs} w16rc ${pictures} ${made}
    DEPFILE ${pre}.d
    COMMAND_EXPAND_LISTS
    COMMENT "Compiling resources of ${module}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

function(_w16_exports target module def)
  get_filename_component(def_abs ${def} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${module}_exports.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND mkexports --module ${module} ${def_abs} ${out}
    DEPENDS ${def_abs} mkexports
    COMMENT "Making the export table of ${module}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

function(w16_library name)
  cmake_parse_arguments(A "" "DEF;RC" "SOURCES;LINK;RC_DEPENDS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${name}
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # The fuzz build's coverage hooks live in the program, not in the libraries.
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic $<$<NOT:$<BOOL:${KV_FUZZ}>>:-Wl,--no-undefined>)
  target_link_libraries(${name} PUBLIC w16 ${A_LINK})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/include)
  string(TOUPPER ${name} module)
  if(A_DEF)
    _w16_exports(${name} ${module} ${A_DEF})
  endif()
  if(A_RC)
    _w16_resources(${name} ${module} ${A_RC} ${A_RC_DEPENDS})
  endif()
endfunction()

function(w16_program name)
  cmake_parse_arguments(A "" "RC" "SOURCES;LINK" ${ARGN})
  string(TOUPPER ${name} module)
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_main.cpp)
  file(GENERATE OUTPUT ${stub} CONTENT
"#include <w16/module_abi.h>
extern \"C\" int WinMain(HINSTANCE, HINSTANCE, LPSTR, int);
int main(int argc, char** argv) { return w16_main(argc, argv, \"${module}\", WinMain); }
")
  add_executable(${name} ${A_SOURCES} ${stub})
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS OFF)
  target_link_libraries(${name} PRIVATE w16 ${A_LINK})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include)
  if(A_RC)
    _w16_resources(${name} ${module} ${A_RC})
  endif()
endfunction()

function(w16_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE w16_test_main w16 GTest::gtest GTest::gmock ${A_LINK})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-*Child.*"
    WORKING_DIRECTORY ${KV_PROGRAM_DIR})
endfunction()
