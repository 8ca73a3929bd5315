# GoogleTest: the installed package where there is one; otherwise, when cross-building, built
# here from its source (Debian's googletest package puts it in /usr/src/googletest, or set
# MOXEL_GOOGLETEST_SOURCE), for the target's own test programs.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  find_path(MOXEL_GOOGLETEST_SOURCE CMakeLists.txt PATHS /usr/src/googletest NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH DOC "GoogleTest's source, built when no GoogleTest is installed")
  if(NOT MOXEL_GOOGLETEST_SOURCE)
    message(FATAL_ERROR "The tests need GoogleTest: install it, set MOXEL_GOOGLETEST_SOURCE to its "
                        "source, or configure with -DBUILD_TESTING=OFF")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # It names its targets GTest::gtest and GTest::gtest_main itself.
  add_subdirectory(${MOXEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
