# Helpers shared by every folder of the project.

set(VX_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
set(VX_RESOURCES_DIR ${CMAKE_SOURCE_DIR}/resources)

add_compile_options(-Wall -Wextra)
if(VX_WERROR)
  add_compile_options(-Werror)
endif()
if(VX_FUZZ_ONLY)
  # Every library a fuzz target links gets coverage and sanitizer
  # instrumentation; the targets themselves add -fsanitize=fuzzer. No report
  # is recoverable: undefined behaviour aborts the run as a crash would, so
  # it fails the fuzz stage as it fails the tests.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VX_SANITIZE)
  # GCC's "undefined" leaves out float-cast-overflow: a double turned into an
  # integer it does not fit (a date past the calendar into time_t, say) would
  # pass unseen.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a unity build each .cpp is included into a batch file, so GCC takes a
  # fixture in an anonymous namespace for one declared in a header and warns.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Adds every directory below ROOT that holds a CMakeLists.txt, in sorted order.
# Further arguments (EXCLUDE_FROM_ALL) are passed to add_subdirectory.
function(vx_add_tree root)
  set(extra ${ARGN})
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
       LIST_DIRECTORIES false
       ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt
       ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(dir ${l} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/${rel} ${extra})
  endforeach()
endfunction()

# vx_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library per folder of src/. Headers are included by their path
# below src/ ("platform/core/RunLoop.h").
function(vx_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  target_compile_definitions(${name} PRIVATE
    VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# vx_test(NAME LABEL label [BUNDLE] SOURCES ... DEPS ...)
# One GoogleTest program per folder of tests/; every case is a CTest test.
# Its main is tests/support/TestMain.cpp, from vx_test_support.
# BUNDLE: the program reads resources drawn at build time (the built bundle's
# artwork and lookup images, the filter images), so building the program
# alone draws them too.
function(vx_test name)
  cmake_parse_arguments(A "BUNDLE" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} vx_test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE
    VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(A_BUNDLE)
    add_dependencies(${name} vx_shell_artwork_bundle vx_lookup_images vx_filter_images)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${A_LABEL}" TIMEOUT ${A_TIMEOUT}
               ENVIRONMENT "VEXLO_RESOURCES=${CMAKE_SOURCE_DIR}/resources")
endfunction()
