# SPDX-FileCopyrightText: 2026 The Brevito developers
# SPDX-License-Identifier: MIT
# brevito_add_layer(<target> FOLDERS <folders...> SOURCES <files...> [LINKS <targets...>]
#                   [PRECOMPILED_BY <layer>])
# One static library per layer. A layer's headers are reachable only through an include root of its
# own, a folder holding a link to each of its source folders, and that root is published only to
# what links the layer. So an include that points up (or sideways) does not compile.
function(brevito_add_layer target)
    cmake_parse_arguments(ARG "" "PRECOMPILED_BY" "FOLDERS;SOURCES;LINKS" ${ARGN})
    set(root ${PROJECT_BINARY_DIR}/include-roots/${target})
    foreach(folder IN LISTS ARG_FOLDERS)
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${root})
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE brevito_build_settings)
    # Layers built with the same flags share one precompiled header rather than each making one.
    if(ARG_PRECOMPILED_BY)
        target_precompile_headers(${target} REUSE_FROM ${ARG_PRECOMPILED_BY})
    else()
        brevito_precompile_headers(${target})
    endif()
endfunction()
