# SPDX-FileCopyrightText: 2026 The Brevito developers
# SPDX-License-Identifier: MIT
# Writes the menu entry at install time, when the prefix is known (also one
# given to `cmake --install --prefix`). A program in a bin that is not on every
# session's PATH (~/.local/bin, /opt/...) is named by its full path.
# Expects BREVITO_DESKTOP_TEMPLATE.
set(program_directory "${CMAKE_INSTALL_PREFIX}/bin")
if(program_directory MATCHES "^/(usr/|usr/local/)?bin/?$")
    set(exec "brevito")
else()
    set(exec "${program_directory}/brevito")
    # The desktop entry's quoting: inside double quotes, \ " ` $ are escaped,
    # and the value's own escaping doubles every backslash again.
    if(exec MATCHES "[^A-Za-z0-9/_.+,:@%-]")
        string(REPLACE "\\" "\\\\" exec "${exec}")
        string(REGEX REPLACE "([\"`$])" "\\\\\\1" exec "${exec}")
        string(REPLACE "\\" "\\\\" exec "${exec}")
        set(exec "\"${exec}\"")
    endif()
endif()
file(READ "${BREVITO_DESKTOP_TEMPLATE}" entry)
string(REPLACE "@EXEC@" "${exec}" entry "${entry}")
set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
file(MAKE_DIRECTORY "${destination}")
file(WRITE "${destination}/io.brevito.Brevito.desktop" "${entry}")
message(STATUS "Installing: ${destination}/io.brevito.Brevito.desktop (Exec=${exec})")
