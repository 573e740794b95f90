# Fuzz targets: built only with -DKV_FUZZ=ON (clang and libFuzzer; scripts/kv fuzz builds
# them into build-fuzz/bin and runs each for a set time). Each reader of outside bytes has
# one, in a fuzz/ folder beside its code, registered from that folder's CMakeLists.txt:
#
#   kv_fuzz_target(NAME SOURCES ... [LINK ...] [INCLUDES ...]
#                  [SEEDS folder ...] [PACK file ...] [DICT file])
#       The program fuzz_NAME. Its sources define LLVMFuzzerTestOneInput (and usually
#       LLVMFuzzerInitialize calling w16::fuzz::start_home(), platform/testing/fuzz_home.h).
#       SEEDS: folders whose files each start the corpus; PACK: files joined into one seed
#       in the form w16::fuzz::split_input cuts; DICT: a libFuzzer dictionary.
#
# Everything else of the fuzz build carries the same sanitizers and coverage, so the
# libraries a target calls are fuzzed with it.
set(KV_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
    -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)

function(kv_fuzz_target name)
  if(NOT KV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "DICT" "SOURCES;LINK;INCLUDES;SEEDS;PACK" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${A_SOURCES})
  # Beside the libraries, where scripts/kv fuzz finds every target.
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_PROGRAM_DIR})
  target_compile_options(${target} PRIVATE ${KV_FUZZ_FLAGS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined,float-cast-overflow)
  target_link_libraries(${target} PRIVATE w16_fuzz_home w16 ${A_LINK})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/include
    ${CMAKE_SOURCE_DIR}/platform ${CMAKE_SOURCE_DIR}/platform/testing ${A_INCLUDES})
  set(conf "")
  foreach(folder ${A_SEEDS})
    get_filename_component(abs ${folder} ABSOLUTE)
    string(APPEND conf "seeds ${abs}\n")
  endforeach()
  if(A_PACK)
    set(files "")
    foreach(f ${A_PACK})
      get_filename_component(abs ${f} ABSOLUTE)
      list(APPEND files ${abs})
    endforeach()
    list(JOIN files " " joined)
    string(APPEND conf "pack ${joined}\n")
  endif()
  if(A_DICT)
    get_filename_component(abs ${A_DICT} ABSOLUTE)
    string(APPEND conf "dict ${abs}\n")
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.conf "${conf}")
endfunction()
