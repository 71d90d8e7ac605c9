# Writes the menu entry at install time, naming the launcher by its installed
# path. Set by the install step: GRAVEMIRE_BINDIR, GRAVEMIRE_DATADIR, GRAVEMIRE_APP_ID,
# GRAVEMIRE_SOURCE_DIR.
set(launcher "${CMAKE_INSTALL_PREFIX}/${GRAVEMIRE_BINDIR}/gravemire-desktop")

# Exec takes the path as one quoted argument: \ " ` $ escaped inside the quotes,
# % doubled; then, as in every string of the file, each backslash doubled.
set(exec "${launcher}")
string(REPLACE "\\" "\\\\" exec "${exec}")
foreach(special "\"" "`" "$")
  string(REPLACE "${special}" "\\${special}" exec "${exec}")
endforeach()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(GRAVEMIRE_EXEC "\"${exec}\"")
string(REPLACE "\\" "\\\\" GRAVEMIRE_TRY_EXEC "${launcher}")

set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${GRAVEMIRE_DATADIR}/applications/${GRAVEMIRE_APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${GRAVEMIRE_SOURCE_DIR}/packaging/gravemire.desktop.in" "${entry}" @ONLY)
