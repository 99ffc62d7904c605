# `cpack -G DEB` in the build tree: the installed tree (cmake --install) as a
# Debian package; scripts/package.sh builds it and checks it with lintian.
set(CPACK_PACKAGE_NAME hophome)
set(CPACK_PACKAGE_VENDOR "The Hop Home team")
set(CPACK_PACKAGE_CONTACT "${HOPHOME_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding puzzle: bring the rabbits home past the wolves")
set(CPACK_PACKAGE_DESCRIPTION "Swipe a rabbit and it runs until a tree, a rock or another animal
stops it. Bring every rabbit to its house while the wolves patrol their
paths and the traps wait in the grass. Four modes of 25 levels each, with
undo, restart and hints, in English, German, French, Spanish and Russian.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${HOPHOME_PACKAGE_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program and libhophome.so link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src/host/jni)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
