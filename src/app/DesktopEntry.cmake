# Run by `cmake --install`: writes the desktop entry for the program's
# installed path straight into the prefix given to this install (under
# DESTDIR when that is set, as CMake's own installs do), from the entry's
# template and the info file of the bundle being installed, so the entry
# always names that bundle's URL schemes. Nothing goes into the build tree:
# installing must work from one that is read-only, and two installs from
# the same tree must not share a file.
set(VX_DESKTOP_FOLDER "${CMAKE_INSTALL_PREFIX}/${VX_DESKTOP_DATADIR}/applications")
if(IS_ABSOLUTE "${VX_DESKTOP_FOLDER}")
  set(VX_DESKTOP_FOLDER "$ENV{DESTDIR}${VX_DESKTOP_FOLDER}")
endif()
file(MAKE_DIRECTORY "${VX_DESKTOP_FOLDER}")
message(STATUS "Installing: ${VX_DESKTOP_FOLDER}/vexlo.desktop")
execute_process(
  COMMAND "${VX_DESKTOP_WRITER}" "${VX_DESKTOP_TEMPLATE}" "${VX_DESKTOP_INFO}"
          "${CMAKE_INSTALL_PREFIX}/${VX_DESKTOP_BINDIR}/vexlo" "${VX_DESKTOP_FOLDER}/vexlo.desktop"
          "${VX_DESKTOP_DROPBOX_APP_KEY}"
  RESULT_VARIABLE VX_DESKTOP_STATUS)
if(NOT VX_DESKTOP_STATUS EQUAL 0)
  message(FATAL_ERROR "The desktop entry could not be written (${VX_DESKTOP_STATUS})")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${VX_DESKTOP_FOLDER}/vexlo.desktop")
