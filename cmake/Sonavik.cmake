# Build helpers shared by every folder.
#
# The kind of library sonavik_library makes: shared, so that each of the many test and benchmark
# programs links the project's libraries instead of holding a copy of them with their debug
# information, or static (SONAVIK_SHARED_LIBS=OFF). The fuzz build is static: its coverage and
# sanitizer flags go on the static libraries that the fuzz targets link (fuzz/CMakeLists.txt).
if(SONAVIK_SHARED_LIBS AND NOT SONAVIK_FUZZ)
  set(SONAVIK_LIBRARY_TYPE SHARED)
else()
  set(SONAVIK_LIBRARY_TYPE STATIC)
endif()

# sonavik_program_debug_info(<target>...)
#   The debug information of test and benchmark programs' own code: SONAVIK_PROGRAM_DEBUG_FLAG
#   (default -g1: line tables and function names, enough for the stacks of a failed check, a sanitizer
#   report or a crash, without the types and variables that make up most of a full -g). The
#   libraries keep the build type's full debug information. No effect in a build without debug
#   information.
set(SONAVIK_PROGRAM_DEBUG_FLAG "-g1" CACHE STRING
    "Debug information flag of the test and benchmark programs' own sources (-g for full)")
function(sonavik_program_debug_info)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:${SONAVIK_PROGRAM_DEBUG_FLAG}>)
  endforeach()
endfunction()

# sonavik_test_program(<target>...)
#   The flags of a test program's own code: its debug information as above, and
#   SONAVIK_TEST_OPTIMIZATION_FLAG (default -Og) in the optimised build types. A test's own code is
#   checks and waits; the libraries under test keep the build type's optimisation, and -Og compiles
#   a test in about half the time of -O2. Benchmarks keep the build type's flags: the inline code
#   of the libraries that they compile is what they measure.
set(SONAVIK_TEST_OPTIMIZATION_FLAG "-Og" CACHE STRING
    "Optimisation flag of the test programs' own sources in optimised builds (empty: the build type's)")
function(sonavik_test_program)
  sonavik_program_debug_info(${ARGN})
  if(SONAVIK_TEST_OPTIMIZATION_FLAG)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${SONAVIK_TEST_OPTIMIZATION_FLAG}>)
    endforeach()
  endif()
endfunction()

# sonavik_library(<target> [DIR <dir>] [LINKS <targets>...] [PRIVATE <targets>...])
#   A library (SONAVIK_LIBRARY_TYPE) from the .cpp/.h/.qrc files of one folder (not its
#   sub-folders: a sub-folder is a target of its own). DIR names the folder when it is not the
#   current one (a family's simulation/ folder, declared by the family's CMakeLists.txt before it
#   has sources).
#   LINKS are what the library's headers need (public: every target that links the library gets
#   them); PRIVATE are what only its .cpp files need. A folder that has no sources yet gives an
#   interface library, so that the targets above it can link it already (PRIVATE is then unused).
function(sonavik_library target)
  cmake_parse_arguments(ARG "" "DIR" "LINKS;PRIVATE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "sonavik_library(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  file(GLOB resources CONFIGURE_DEPENDS ${ARG_DIR}/*.qrc)
  if(sources)
    add_library(${target} ${SONAVIK_LIBRARY_TYPE} ${sources} ${headers} ${resources})
    # Every symbol is visible (the default on Linux), so no export macro: without CMake's
    # <target>_EXPORTS definition a source compiles alike in a shared and a static build.
    set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE})
    # When the globbed file list changes (a merge, a new class), moc must run again, or an
    # incremental build links against a stale set of meta-objects: drop the autogen stamp then.
    set(file_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
    string(REPLACE ";" "\n" file_text "${sources};${headers}")
    set(previous_text "")
    if(EXISTS ${file_list})
      file(READ ${file_list} previous_text)
    endif()
    if(NOT previous_text STREQUAL file_text)
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
      file(WRITE ${file_list} "${file_text}")
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# The thread-sanitizer options that every test of a -DSONAVIK_SANITIZE=thread build adds to
# TSAN_OPTIONS: the project's suppressions (tests/tsan.supp, which says why each entry is there).
# Not ignore_noninstrumented_modules=1: on Linux the sanitizer marks no module as instrumented, so
# that flag would also stop checking the C library calls of the project's own code (its operator
# delete, memcpy), and a free racing with a use on another thread would go unreported.
set(SONAVIK_TSAN_TEST_OPTIONS "suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")

# sonavik_sanitizer_test_options(<test>...)
#   Gives tests that are not made by sonavik_tests (Qt Quick Test programs, a check of the sanitizer
#   itself) the thread-sanitizer options of the others, and Qt Quick's basic render loop. No effect
#   in other builds.
function(sonavik_sanitizer_test_options)
  if(SONAVIK_SANITIZE MATCHES "thread")
    foreach(test ${ARGN})
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=string_append: ${SONAVIK_TSAN_TEST_OPTIONS}")
      # Under a real display, Qt Quick (not instrumented) would hand frames to a render thread
      # through a queue of its own, and Mesa's OpenGL runs threads of its own: neither is the
      # program's, and the sanitizer sees neither's hand-offs. The windows render with the software
      # scene graph on the GUI thread instead, and the xcb platform does not load OpenGL at all.
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "QSG_RENDER_LOOP=set:basic")
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "QT_QUICK_BACKEND=set:software")
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "QT_XCB_GL_INTEGRATION=set:none")
    endforeach()
  endif()
endfunction()

# sonavik_tests(<prefix> [LINKS <targets>...] [SUPPORT <sources>...])
#   One test executable per tst_*.cpp of the current folder, each registered with ctest under
#   <prefix>_<name>. SUPPORT sources (the folder's fakes and fixtures) make one library of the folder,
#   <prefix>_fixtures, compiled and moc'ed once and linked by each test; every test links the shared
#   test helpers (sonavik_test_support, tests/support/) and Qt Test. Name LINKS in the order of the
#   graph, each target before the ones it builds on (orvo_simulation before orvo_devices): CMake
#   then puts every library on the link line once.
#   Tests run offscreen with a per-test timeout; the whole run happens inside the private
#   network namespace (scripts/test).
function(sonavik_tests prefix)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LINKS;SUPPORT;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(SONAVIK_SANITIZE)
    # Instrumented code runs several times slower.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 5")
  endif()
  set(links ${ARG_LINKS} sonavik_test_support Qt6::Test)
  if(ARG_SUPPORT)
    # A library needs one source of its own even when the fixtures are headers only (their
    # meta-objects come from moc).
    set(fixtures ${prefix}_fixtures)
    if(TARGET ${fixtures})
      message(FATAL_ERROR "sonavik_tests(${prefix}): another folder's tests have SUPPORT under this prefix")
    endif()
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${fixtures}.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// The fixtures of ${prefix}: their code is in their headers and in moc's output.\n")
    endif()
    add_library(${fixtures} ${SONAVIK_LIBRARY_TYPE} ${stub} ${ARG_SUPPORT})
    target_link_libraries(${fixtures} PUBLIC ${links})
    target_include_directories(${fixtures} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    sonavik_test_program(${fixtures})
    set(links ${fixtures})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "^tst_" "" name ${name})
    set(target ${prefix}_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${links})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    sonavik_test_program(${target})
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
      LABELS "${prefix};${ARG_LABELS}")
    sonavik_sanitizer_test_options(${target})
  endforeach()
endfunction()

# sonavik_tests_start_processes(<test>...)
#   Marks the tests whose program starts child processes (QProcess). The thread sanitizer stops a
#   process that starts threads after it forked with threads running; these tests run with
#   die_after_fork=0 in a thread-sanitizer build, the others keep the check. No effect otherwise.
function(sonavik_tests_start_processes)
  if(SONAVIK_SANITIZE MATCHES "thread")
    foreach(test ${ARGN})
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=string_append: die_after_fork=0")
    endforeach()
  endif()
endfunction()

# sonavik_benchmarks([LINKS <targets>...])
#   One Google Benchmark executable per bench_*.cpp of the current folder.
function(sonavik_benchmarks)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
  foreach(source ${benches})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
    sonavik_program_debug_info(${name})
  endforeach()
endfunction()
