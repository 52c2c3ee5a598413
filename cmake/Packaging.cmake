# Installing the program as a Linux desktop program, and its Debian package.
#
# `cmake --install <build>` puts the executable into bin/, its desktop entry into
# share/applications/ and its icon into the hicolor theme of share/icons/ (app/desktop/). The QML
# documents, the fonts and the pictures are resources of the executable, so nothing else is read
# at run time. In a build with shared project libraries (SONAVIK_SHARED_LIBS, the default with
# tests) the libraries the program links are installed into the private folder lib/sonavik/ (as
# Debian keeps a program's own libraries), found through a relative RPATH; in a static build the
# executable stands alone. Either way the installed program does not reach into the build folder.
#
# `cpack` (in the build folder) makes the Debian package, installed with `apt install ./<file>.deb`.
# Its dependencies are what dpkg-shlibdeps reads off the executable and the libraries, plus the QML
# modules that the documents import at run time (plugins, which no library dependency shows).
# scripts/check-install checks both in CI; scripts/test-package builds the package from a static
# build and tries it on a fresh Debian 12 in a chroot.
include(GNUInstallDirs)

set(SONAVIK_PRIVATE_LIBDIR lib/sonavik)

# The package's version is the one the program shows (the application store's), so that the
# package and the program's About text agree.
file(STRINGS ${PROJECT_SOURCE_DIR}/stores/AppStore.cpp version_line REGEX "sVersionFull = QStringLiteral")
string(REGEX MATCH "\"([0-9][0-9.]*)\"" version_match "${version_line}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "The program's version (sVersionFull in stores/AppStore.cpp) was not found")
endif()
set(SONAVIK_PACKAGE_VERSION ${CMAKE_MATCH_1})

# sonavik_package_contact(<variable>)
#   The maintainer named in the package and its changelog, at the maker's domain (the build setting
#   SONAVIK_ORGANIZATION_NAME of stores/, so only once stores/ is configured).
function(sonavik_package_contact variable)
  if(NOT SONAVIK_ORGANIZATION_NAME)
    message(FATAL_ERROR "sonavik_package_contact: SONAVIK_ORGANIZATION_NAME is not set yet")
  endif()
  set(${variable} "Orvo <support@${SONAVIK_ORGANIZATION_NAME}>" PARENT_SCOPE)
endfunction()

# sonavik_install_linked_libraries(<target>)
#   Installs every shared library of the project that <target> links, directly or through other
#   libraries of the project, into SONAVIK_PRIVATE_LIBDIR, and gives <target> and them an install
#   RPATH that finds them there. No effect on libraries of other projects (Qt, the system) and
#   nothing to do in a static build.
function(sonavik_install_linked_libraries target)
  set(queue ${target})
  set(seen "")
  set(shared "")
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND shared ${current})
    endif()
    set(links "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(values ${current} ${property})
      if(values)
        list(APPEND links ${values})
      endif()
    endforeach()
    foreach(link ${links})
      # $<LINK_ONLY:x> is a plain link for this purpose; other expressions (object files, build
      # conditions) name no library of the project.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" link "${link}")
      if(link MATCHES "^\\$<" OR NOT TARGET ${link})
        continue()
      endif()
      get_target_property(aliased ${link} ALIASED_TARGET)
      if(aliased)
        set(link ${aliased})
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported)
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()

  if(shared)
    file(RELATIVE_PATH to_libs ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
         ${CMAKE_INSTALL_PREFIX}/${SONAVIK_PRIVATE_LIBDIR})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_libs}")
    set_target_properties(${shared} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${shared} LIBRARY DESTINATION ${SONAVIK_PRIVATE_LIBDIR} NAMELINK_SKIP)
  endif()
endfunction()

# sonavik_debian_package()
#   The CPack settings of the Debian package; called once every target exists.
function(sonavik_debian_package)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME sonavik)
  set(CPACK_PACKAGE_VENDOR Orvo)
  set(CPACK_PACKAGE_VERSION ${SONAVIK_PACKAGE_VERSION})
  sonavik_package_contact(CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Watches and controls wireless-microphone equipment")
  set(CPACK_PACKAGE_DESCRIPTION
      "Sonavik finds wireless-microphone gateways, receivers and transmitters on\n"
      "the network and on USB, shows every radio channel as a strip with live RF,\n"
      "audio, battery and link readings, and sends settings to one device, a group\n"
      "or all of them.")
  string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  # The Debian package installs under /usr, CPack's default for it.
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # What the documents import (and what those modules import in turn); each is a plugin loaded at
  # run time, so no library dependency of the executable names it.
  set(qml_modules
    qml6-module-qtqml                        # QtQml
    qml6-module-qtqml-models                 # QtQml.Models
    qml6-module-qtqml-workerscript           # imported by QtQml
    qml6-module-qtquick                      # QtQuick
    qml6-module-qtquick-window               # QtQuick.Window
    qml6-module-qtquick-layouts              # QtQuick.Layouts
    qml6-module-qtquick-controls             # QtQuick.Controls with the Basic and Universal styles
    qml6-module-qtquick-templates            # QtQuick.Templates
    qml6-module-qtquick-dialogs              # QtQuick.Dialogs
    qml6-module-qt-labs-platform             # Qt.labs.platform
    qml6-module-qt-labs-settings             # Qt.labs.settings
    qml6-module-qt5compat-graphicaleffects)  # Qt5Compat.GraphicalEffects
  # The channel strips' drawing items use Qt Quick's private interface, which holds only for the Qt
  # release they were built with: the package asks for that release of Qt Quick and QML, as it
  # already asks for that release of Qt's core (through the libraries' symbols).
  set(package_depends ${qml_modules} "qt6-declarative-abi (= ${Qt6Quick_VERSION})")
  list(JOIN package_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
  # A source archive (`cpack --config CPackSourceConfig.cmake`) leaves out the repository and the
  # build folders.
  set(CPACK_SOURCE_GENERATOR TGZ)
  set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/compile_commands\\\\.json$")
  include(CPack)
endfunction()
