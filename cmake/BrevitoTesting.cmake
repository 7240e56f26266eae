# SPDX-FileCopyrightText: 2026 The Brevito developers
# SPDX-License-Identifier: MIT
# brevito_add_test(<name> SOURCES <files...> [LIBRARIES <targets...>] [LABELS <labels...>])
# One QtTest executable per test class, registered with CTest.
function(brevito_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test brevito_build_settings ${ARG_LIBRARIES})
    # The shared headers are compiled without the GUI, which the window tests define.
    if(NOT BrevitoApp IN_LIST ARG_LIBRARIES AND NOT BrevitoDemo IN_LIST ARG_LIBRARIES
       AND NOT Qt6::Gui IN_LIST ARG_LIBRARIES)
        target_precompile_headers(${name} REUSE_FROM BrevitoTestSupport)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8"
        LABELS "${ARG_LABELS}")
endfunction()
