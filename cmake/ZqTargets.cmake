# One place for the language level and the warning set of every target.
option(ZQ_WERROR "Treat warnings as errors" OFF)
option(ZQ_STATIC_PASSES "Link the re-rating passes as static position-independent programs" ON)

# A pass is started for every policy: linked whole (static-pie), it starts
# without the dynamic loader mapping libraries and resolving symbols. Where
# the toolchain cannot (a sanitizer build, no static curses), the C++
# runtime alone is linked in.
include(CheckCXXSourceCompiles)
if(ZQ_STATIC_PASSES)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  set(CMAKE_REQUIRED_LIBRARIES ncursesw tinfo)
  check_cxx_source_compiles("#include <curses.h>\nint main() { return initscr() == nullptr; }"
                            ZQ_CAN_LINK_STATIC_PIE)
  unset(CMAKE_REQUIRED_LIBRARIES)
  # Its relocations packed (RELR), the program reads a table of a few
  # hundred bytes at start rather than one of a hundred kilobytes. Run to
  # be sure: the C library must apply them itself.
  if(ZQ_CAN_LINK_STATIC_PIE)
    include(CheckCXXSourceRuns)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie -Wl,-z,pack-relative-relocs)
    check_cxx_source_runs("static int x = 1; static int* p = &x; int main() { return *p - 1; }"
                          ZQ_CAN_PACK_RELOCATIONS)
  endif()
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()
function(zq_link_for_startup target)
  if(ZQ_STATIC_PASSES AND ZQ_CAN_LINK_STATIC_PIE)
    # Only what the pass reaches is linked (the code is built one section a
    # function): the program has fewer pages to relocate and fault in.
    target_link_options(${target} PRIVATE -static-pie -Wl,--gc-sections)
    if(ZQ_CAN_PACK_RELOCATIONS)
      target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
  else()
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

function(zq_apply_settings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                           -ffp-contract=off -fno-fast-math
                                           -ffunction-sections -fdata-sections)
  if(ZQ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A library made of every .cpp in the calling directory except the tests
# (*_test.cpp) and program entry points (*_main.cpp).
function(zq_directory_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_(test|main)\\.cpp$")
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zq_apply_settings(${name})
endfunction()

# One test executable per directory, made of its *_test.cpp files.
function(zq_directory_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT tests OR NOT ZQ_TESTS)
    return()
  endif()
  add_executable(${name} ${tests})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  zq_apply_settings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "ZQ_BUILD_DIR=${PROJECT_BINARY_DIR}"
                       DISCOVERY_TIMEOUT 60)
endfunction()

# A deliverable under its DOS name (GLRA1, REVLOAD, ...): the executable is
# named as DOS would find it on the program drive.
function(zq_program dosName)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${dosName} ${ARG_SOURCES})
  target_link_libraries(${dosName} PRIVATE ${ARG_DEPS})
  set_target_properties(${dosName} PROPERTIES OUTPUT_NAME ${dosName}.EXE
                        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/programs)
  zq_apply_settings(${dosName})
endfunction()

# A state build of the re-rating pass: the one state-build main over the
# settings table SETTINGS (a constexpr BuildSettings of glrate), chosen at
# compile time. Deliverables go to build/programs; TEST_TARGET builds (the
# earlier releases GLRA1-B, GLRA9-B) to build/test-programs.
function(zq_state_build dosName)
  cmake_parse_arguments(ARG "TEST_TARGET" "SETTINGS" "" ${ARGN})
  set(main ${PROJECT_SOURCE_DIR}/glrate/state_build_main.cpp)
  if(ARG_TEST_TARGET)
    add_executable(${dosName} ${main})
    set_target_properties(${dosName} PROPERTIES OUTPUT_NAME ${dosName}.EXE
                          RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-programs)
    target_link_libraries(${dosName} PRIVATE zq_glrate)
    zq_apply_settings(${dosName})
  else()
    zq_program(${dosName} SOURCES ${main} DEPS zq_glrate)
  endif()
  target_compile_definitions(${dosName} PRIVATE ZQ_BUILD_SETTINGS=${ARG_SETTINGS})
  zq_link_for_startup(${dosName})
  zq_release_stamp(${dosName})
endfunction()

# Puts the release stamp of the build's settings table (generation and
# date) behind the program file after every link, as the releases carried
# it behind the load image.
function(zq_release_stamp dosName)
  add_dependencies(${dosName} zq_release_stamp)
  add_custom_command(TARGET ${dosName} POST_BUILD
                     COMMAND zq_release_stamp $<TARGET_FILE:${dosName}> ${dosName}
                     VERBATIM)
endfunction()
