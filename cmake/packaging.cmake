# The packages `cpack` makes from the install rules: a Debian package (cpack -G DEB) on Linux,
# moxel_VERSION_ARCH.deb, and on Windows a ZIP of one folder (cpack -G ZIP),
# moxel-VERSION-win64.zip.
set(MOXEL_PACKAGE_MAINTAINER "MOXEL developers <moxel@example.org>"
    CACHE STRING "Who maintains the Debian package, as its Maintainer field names them")

set(CPACK_PACKAGE_NAME moxel)
set(CPACK_PACKAGE_VENDOR MOXEL)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puts a Windows cursor file in place of the arrow cursor")
# Lines of under 80 columns, as Debian's tools show them; "." alone between paragraphs.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "MOXEL takes a Windows cursor file (.CUR), dropped on its icon or chosen in its"
  "file chooser, and writes it into the system's arrow cursor, so that the arrow"
  "changes at once in every X application; when MOXEL ends, however it ends, the"
  "original arrow comes back. A monochrome 32 x 32 cursor goes in as it stands;"
  "colour and larger cursors are first reduced to one."
  "."
  "It was made for Windows 3.x and is written against a Windows 3.x layer of its"
  "own. The package holds moxel, the X11 program; moxel-sim, MOXEL on a simulated"
  "desktop driven from a console; mkcur, which makes cursor files from text art;"
  "and sample cursors.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(moxel_windows win64)
  else()
    set(moxel_windows win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME moxel-${PROJECT_VERSION}-${moxel_windows})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MOXEL_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries' packages, found by dpkg-shlibdeps (dpkg-dev) from what the programs link.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
