# SPDX-FileCopyrightText: 2026 The Brevito developers
# SPDX-License-Identifier: MIT
# brevito_embed_spotify_plist(<target> <file>)
# Builds a property list with the Spotify client id (key ClientID) into the
# target's resources as :/Spotify.plist, where the configuration looks for it.
function(brevito_embed_spotify_plist target file)
    get_filename_component(absolute "${file}" ABSOLUTE)
    set_source_files_properties("${absolute}" PROPERTIES QT_RESOURCE_ALIAS Spotify.plist)
    qt_add_resources(${target} spotify_property_list PREFIX "/" FILES "${absolute}")
endfunction()
