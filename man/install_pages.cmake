# Run by `cmake --install`: the manual pages made for the prefix being installed to, compressed as
# man pages are installed (gzip -9n, so that the same pages give the same bytes), then installed
# to its man1 directory. The caller sets moxel_man_pages, moxel_man_source,
# moxel_man_staging, moxel_man_version and the directories as GNUInstallDirs gave them.

# A directory as GNUInstallDirs makes it whole: an absolute one stays, a relative one is taken
# under the prefix.
function(moxel_full_dir relative out)
  if(IS_ABSOLUTE "${relative}")
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

# The pages made in the staging folder, named in `made`, and the directory they go to in `dir`.
# In a function of its own, so that the names the pages are made with stay here.
function(moxel_make_man_pages made dir)
  set(PROJECT_VERSION "${moxel_man_version}")
  moxel_full_dir("${moxel_man_datadir}" CMAKE_INSTALL_FULL_DATADIR)
  moxel_full_dir("${moxel_man_libexecdir}" CMAKE_INSTALL_FULL_LIBEXECDIR)
  moxel_full_dir("${moxel_man_mandir}" man_dir)
  set(pages)
  foreach(page ${moxel_man_pages})
    configure_file("${moxel_man_source}/${page}.in" "${moxel_man_staging}/${page}" @ONLY)
    find_program(moxel_gzip gzip)
    if(moxel_gzip)
      execute_process(COMMAND "${moxel_gzip}" -9nf "${moxel_man_staging}/${page}"
                      RESULT_VARIABLE compressed)
      if(NOT compressed EQUAL 0)
        message(FATAL_ERROR "gzip could not compress the manual page ${page}")
      endif()
      list(APPEND pages "${moxel_man_staging}/${page}.gz")
    else()
      message(STATUS "No gzip: the manual page ${page} is installed uncompressed")
      list(APPEND pages "${moxel_man_staging}/${page}")
    endif()
  endforeach()
  set(${made} "${pages}" PARENT_SCOPE)
  set(${dir} "${man_dir}/man1" PARENT_SCOPE)
endfunction()

# Here, not in the function: what file(INSTALL) installs is listed in install_manifest.txt from
# the install's own scope.
moxel_make_man_pages(moxel_man_made moxel_man_dir)
file(INSTALL DESTINATION "${moxel_man_dir}" TYPE FILE FILES ${moxel_man_made})
