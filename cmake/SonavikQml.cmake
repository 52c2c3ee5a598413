# QML modules and Qt Quick Test programs.
#
# Every QML module of the project writes its qmldir, its .qmltypes and a copy of its documents into
# one import root of the build folder, SONAVIK_QML_ROOT (build/qml/<uri path>), so that qmllint,
# the tests and the tools find every module, the project's C++ modules (QuickFlux,
# SortFilterProxyModel) as well as the documents, through one "-I build/qml". In the program the
# same modules live in the resources, under their RESOURCE_PREFIX.
set(SONAVIK_QML_ROOT ${PROJECT_BINARY_DIR}/qml)
set(QT_QML_OUTPUT_DIRECTORY ${SONAVIK_QML_ROOT})

# sonavik_qml_module(<target> URI <uri> [VERSION <version>] [RESOURCE_PREFIX <prefix>]
#                    [LINKS <targets>...] [IMPORTS <modules>...] [DEPENDENCIES <modules>...]
#                    [EXCLUDE <files>...] [SOURCES <files>...] [RESOURCES <files>...]
#                    [TYPE_NAMES <document>=<type>...])
#   A static library holding the QML module of the current folder: every *.qml and *.js file of the
#   folder (not of its sub-folders; EXCLUDE leaves files out). A document that contains
#   "pragma Singleton" is declared a singleton in the module index. The documents are compiled ahead
#   of time (qmlcachegen), carried as resources under <prefix>/<uri path>/ (RESOURCE_PREFIX, "/" by
#   default: qrc:/<uri path>/), and linted by <target>_qmllint, which the global target all_qmllint
#   runs. VERSION defaults to 1.0. LINKS are the libraries (other modules among them) that the
#   module's documents or SOURCES need; IMPORTS are the modules its qmldir imports for its users
#   (a style's fallback style, for example), DEPENDENCIES those its types build on.
#   SOURCES are C++ files of the module (types declared with QML_ELEMENT and its kin); RESOURCES
#   are further files carried beside the documents. TYPE_NAMES gives a document a type name of its
#   own (UtilsCommon=Utils: the document UtilsCommon.qml is the type Utils).
#
#   The module has no plugin: a program or test links the library, which brings the documents,
#   their compiled form and the type registration with it.
function(sonavik_qml_module target)
  cmake_parse_arguments(ARG "" "URI;VERSION;RESOURCE_PREFIX"
                        "LINKS;IMPORTS;DEPENDENCIES;EXCLUDE;SOURCES;RESOURCES;TYPE_NAMES" ${ARGN})
  if(NOT ARG_URI)
    message(FATAL_ERROR "sonavik_qml_module(${target}): URI is required")
  endif()
  if(NOT ARG_VERSION)
    set(ARG_VERSION 1.0)
  endif()
  if(NOT ARG_RESOURCE_PREFIX)
    set(ARG_RESOURCE_PREFIX /)
  endif()

  file(GLOB documents CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qml ${CMAKE_CURRENT_SOURCE_DIR}/*.js)
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM documents ${ARG_EXCLUDE})
  endif()
  list(SORT documents)
  foreach(document ${documents})
    # Whether a document is a singleton is read from the document itself; the folder is configured
    # again when a document changes, so that adding or removing the pragma takes effect.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${document})
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${document} pragma REGEX "^[ \t]*pragma[ \t]+Singleton")
    if(pragma)
      set_source_files_properties(${document} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
  endforeach()
  foreach(entry ${ARG_TYPE_NAMES})
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 base)
    list(GET pair 1 type_name)
    set(document ${base}.qml)
    if(NOT document IN_LIST documents)
      message(FATAL_ERROR "sonavik_qml_module(${target}): TYPE_NAMES names ${document}, which the module does not have")
    endif()
    set_source_files_properties(${document} PROPERTIES QT_QML_SOURCE_TYPENAME ${type_name})
  endforeach()

  set(extra_arguments "")
  if(ARG_IMPORTS)
    list(APPEND extra_arguments IMPORTS ${ARG_IMPORTS})
  endif()
  if(ARG_DEPENDENCIES)
    list(APPEND extra_arguments DEPENDENCIES ${ARG_DEPENDENCIES})
  endif()
  if(ARG_SOURCES)
    list(APPEND extra_arguments SOURCES ${ARG_SOURCES})
  endif()
  if(ARG_RESOURCES)
    list(APPEND extra_arguments RESOURCES ${ARG_RESOURCES})
  endif()
  if(documents)
    list(APPEND extra_arguments QML_FILES ${documents})
  endif()

  string(REPLACE "." "/" uri_path ${ARG_URI})
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION ${ARG_VERSION}
    RESOURCE_PREFIX ${ARG_RESOURCE_PREFIX}
    OUTPUT_DIRECTORY ${SONAVIK_QML_ROOT}/${uri_path}
    IMPORT_PATH ${SONAVIK_QML_ROOT}
    NO_PLUGIN
    ${extra_arguments})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Qml Qt6::Quick ${ARG_LINKS})
  # The module's uri, for the tools that list the modules.
  set_property(GLOBAL APPEND PROPERTY SONAVIK_QML_MODULES ${ARG_URI})
endfunction()

# The options of qmllint's warnings live in the repository's .qmllint.ini (read by every
# <target>_qmllint, which runs in its module's source folder, and by qmllint run by hand anywhere in
# the tree).

# sonavik_quick_tests(<name> [QML_DIR <dir>] [LINKS <targets>...] [RESOURCE_LOCK <locks>...]
#                     [TIMEOUT <seconds>] [SHARED_NETWORK] [ZELT_RADIO])
#   One Qt Quick Test program, ui_<name>, of the tst_*.qml files of a test folder (QML_DIR, the
#   current folder by default), set up by the UI test harness (tests/support/ui/): the application
#   store as the entry point makes it, the ten root-context objects, the import paths, the fonts,
#   the style, an action recorder and the row writers. LINKS are further libraries (the QML modules
#   under test come with the harness). Its ctest entry runs offscreen with a time-out and the label
#   "ui". Its documents join all_qmllint.
#
#   The application store starts every scanner of the program, which bind the fixed discovery
#   ports. So that UI tests need not take turns on them, each test program runs in a private
#   network namespace of its own (scripts/netns-run with SONAVIK_NETNS_NEW=1), where those ports
#   are its own; SHARED_NETWORK runs it in the namespace of the whole test run instead (for a test
#   that talks to peers started elsewhere), and RESOURCE_LOCK then names the ports it shares.
#   ZELT_RADIO runs simulated Zelt gateways and transmitters in the test program, on its network
#   (tests/support/uiradio), reachable from the documents as "SimulatedRadio".
function(sonavik_quick_tests name)
  cmake_parse_arguments(ARG "SHARED_NETWORK;ZELT_RADIO" "QML_DIR;TIMEOUT" "LINKS;RESOURCE_LOCK" ${ARGN})
  if(NOT ARG_QML_DIR)
    set(ARG_QML_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  elseif(NOT IS_ABSOLUTE ${ARG_QML_DIR})
    set(ARG_QML_DIR ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_QML_DIR})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(SONAVIK_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 5")
  endif()
  set(target ui_${name})
  file(GLOB documents CONFIGURE_DEPENDS ${ARG_QML_DIR}/tst_*.qml)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/support/ui/main/QuickTestMain.cpp ${documents})
  target_link_libraries(${target} PRIVATE sonavik_test_ui ${ARG_LINKS})
  target_compile_definitions(${target} PRIVATE SONAVIK_QUICK_TEST_NAME="${name}")
  if(ARG_ZELT_RADIO)
    target_link_libraries(${target} PRIVATE sonavik_test_ui_radio)
    target_compile_definitions(${target} PRIVATE SONAVIK_QUICK_TEST_ZELT_RADIO)
  endif()
  sonavik_test_program(${target})
  if(ARG_SHARED_NETWORK)
    add_test(NAME ${target} COMMAND ${target} -input ${ARG_QML_DIR})
  else()
    add_test(NAME ${target} COMMAND env SONAVIK_NETNS_NEW=1 ${PROJECT_SOURCE_DIR}/scripts/netns-run
                                    $<TARGET_FILE:${target}> -input ${ARG_QML_DIR})
  endif()
  set_tests_properties(${target} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    LABELS "ui")
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${target} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  sonavik_sanitizer_test_options(${target})

  # The test documents are linted with the modules (all_qmllint), against the same import root.
  if(documents)
    add_custom_target(${target}_qmllint
      COMMAND Qt6::qmllint --bare -I ${SONAVIK_QML_ROOT} -I ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML} ${documents}
      WORKING_DIRECTORY ${ARG_QML_DIR}
      DEPENDS ${documents} $<TARGET_NAME_IF_EXISTS:all_qmltyperegistrations>
      COMMAND_EXPAND_LISTS)
    if(NOT TARGET all_qmllint)
      add_custom_target(all_qmllint)
    endif()
    add_dependencies(all_qmllint ${target}_qmllint)
  endif()
endfunction()
