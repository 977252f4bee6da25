# Run by `cmake --install`: writes the desktop entry for the program's
# installed path (under the prefix given to this install), from the entry's
# template and the info file of the bundle being installed, so the entry
# always names that bundle's URL schemes.
execute_process(
  COMMAND "${VX_DESKTOP_WRITER}" "${VX_DESKTOP_TEMPLATE}" "${VX_DESKTOP_INFO}"
          "${CMAKE_INSTALL_PREFIX}/${VX_DESKTOP_BINDIR}/vexlo" "${VX_DESKTOP_FILE}" "${VX_DESKTOP_DROPBOX_APP_KEY}"
  RESULT_VARIABLE VX_DESKTOP_STATUS)
if(NOT VX_DESKTOP_STATUS EQUAL 0)
  message(FATAL_ERROR "The desktop entry could not be written (${VX_DESKTOP_STATUS})")
endif()
