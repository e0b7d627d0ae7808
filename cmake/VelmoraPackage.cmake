# The Debian package: `make package` (or `cpack` in a build folder) makes velmora_VERSION_ARCH.deb
# from what `cmake --install` installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VELMORA_DEVELOPERS}")
set(CPACK_PACKAGE_CONTACT "${VELMORA_DEVELOPERS} <${VELMORA_CONTACT}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELMORA_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages come from the programs themselves (dpkg-shlibdeps); the dialogs need
# some font, and DejaVu is what Debian installs with Qt anyway. Qt opens a Wayland display only
# through its Wayland platform, a package of its own; without it a Wayland desktop without
# XWayland shows no dialog.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, qt6-wayland")
# A library a program loads when it first needs it is no link dpkg-shlibdeps can see: the
# package that holds each (VELMORA_LOADED_LIBRARIES, set by the tools) is named here.
get_property(velmora_loaded_libraries GLOBAL PROPERTY VELMORA_LOADED_LIBRARIES)
set(velmora_loaded_packages)
foreach(library IN LISTS velmora_loaded_libraries)
  execute_process(COMMAND dpkg-query --search "${library}" OUTPUT_VARIABLE owner
                  RESULT_VARIABLE searched ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT searched EQUAL 0)
    message(FATAL_ERROR "no installed package holds ${library}, which a program loads")
  endif()
  string(REGEX REPLACE "[:,].*" "" owner "${owner}")  # "libgit2-1.5:amd64: /usr/lib/..."
  list(APPEND velmora_loaded_packages "${owner}")
endforeach()
list(REMOVE_DUPLICATES velmora_loaded_packages)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${velmora_loaded_packages})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small utilities for programmers, with dialogs and command lines")
# CPack puts the summary in front of this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The Velmora collection: eight small programmer's utilities, started through
one command, velmora:
 - tidrak deletes the build intermediates of a project directory;
 - murkel hides a file's content from a casual look with a password (XOR);
 - comment copies the comments of a C, C++, Visual Basic or HTML source;
 - tintra mixes a colour and copies its hexadecimal code;
 - ordix shows the character codes of a string;
 - ermino describes a numeric error code;
 - run opens a file by its desktop association, in its own folder;
 - info prints the version strings of a Windows PE executable.
The first six open a small dialog (with a menu entry each) or work on the
command line; the last two are console programs.")

# Two packages from the same commit are the same bytes: CPack gives every file, folder and
# archive member the time SOURCE_DATE_EPOCH, which is, unless set, the time of the last commit
# (outside a git checkout, the newest release of the changelog). Read when cpack runs, so that
# a later commit needs no new configuration.
set(VELMORA_CPACK_PROJECT_CONFIG ${PROJECT_BINARY_DIR}/VelmoraCPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${VELMORA_CPACK_PROJECT_CONFIG} @ONLY CONTENT [=[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "@PROJECT_SOURCE_DIR@" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    set(epoch @release_EPOCH@)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
]=])
set(CPACK_PROJECT_CONFIG_FILE ${VELMORA_CPACK_PROJECT_CONFIG})

include(CPack)
