# `cmake --install` (and `make install PREFIX=...`): the application, the command-line tool,
# the library they share, the desktop entry and the icon, under the GNU install directories.
include(GNUInstallDirs)

set(VELMORA_ICONS ${PROJECT_SOURCE_DIR}/src/resources/assets/icons)
set(VELMORA_ICON_SIZES 16 32 48 64 128 256 512)

# Everything the install copies is built by this one target (`make run` and `make install`
# build it), so an install after either finds every file.
add_custom_target(velmora_programs)
add_dependencies(velmora_programs velmora_executable velmora-cli)

# The library first: an install that stops half-way leaves no program without it.
# No headers are installed, so no development link either.
install(TARGETS velmora LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
# Installed, the programs find the library relative to themselves, wherever the prefix is.
set_target_properties(velmora_executable velmora-cli PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS velmora_executable velmora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/src/resources/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELMORA_ICONS}/velmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${VELMORA_ICON_SIZES})
  install(FILES ${VELMORA_ICONS}/hicolor/${size}x${size}/apps/velmora.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The PNGs are rendered from the SVG and kept in the repository: `make icons`
# after changing the artwork.
add_executable(velmora_render_icons EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/scripts/render_icons.cpp)
target_link_libraries(velmora_render_icons PRIVATE Qt6::Gui Qt6::Svg)
add_custom_target(icons COMMAND velmora_render_icons ${VELMORA_ICONS} VERBATIM)
