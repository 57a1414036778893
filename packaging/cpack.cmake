# The Debian package: `cpack -G DEB` in the build folder (tools/make_deb.sh does the whole build).
set(CPACK_PACKAGE_NAME qobrista)
set(CPACK_PACKAGE_VENDOR "The QOBrista developers")
set(CPACK_PACKAGE_CONTACT "The QOBrista developers <dev@qobrista.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and programmer for LED matrix animations")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the programs and their data: the GoogleTest and benchmark targets install nothing.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# The long description; cpack puts the summary above it and indents every line by one space.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "QOBrista is a desktop editor for animations shown on chains of one to
eight 8x8 LED matrix modules. Frames are drawn pixel by pixel, with
strokes, lines, rectangles or flood fill; text is written static or
scrolling; every frame has a hold time and a fade. Animations are
previewed, kept in project files, exported to GIF, module images and C
headers, and programmed into each module over a USB-to-serial cable.
.
The package holds the editor, the command-line tool qobrista-cli and the
module simulator qobrista-module-sim.")
include(CPack)
