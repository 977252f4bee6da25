# Run by `cmake --install`: writes the desktop entry with the installed
# program's full path. The Exec key quotes a path with spaces or characters
# the desktop-entry format reserves, escaping as that format says.
set(VX_DESKTOP_EXEC "${VX_DESKTOP_PROGRAM}")
if(VX_DESKTOP_EXEC MATCHES "[ \t\"'\\\\`$<>~|&;*?#()]")
  string(REPLACE "\\" "\\\\" VX_DESKTOP_EXEC "${VX_DESKTOP_EXEC}")
  string(REPLACE "\"" "\\\"" VX_DESKTOP_EXEC "${VX_DESKTOP_EXEC}")
  string(REPLACE "`" "\\`" VX_DESKTOP_EXEC "${VX_DESKTOP_EXEC}")
  string(REPLACE "$" "\\$" VX_DESKTOP_EXEC "${VX_DESKTOP_EXEC}")
  set(VX_DESKTOP_EXEC "\"${VX_DESKTOP_EXEC}\"")
endif()
configure_file("${VX_DESKTOP_TEMPLATE}" "${VX_DESKTOP_FILE}" @ONLY)
