# `cmake --install` (`make install PREFIX=...`, and the Debian package): the application, the
# command-line tool, the library they share in a folder of its own, and what the desktop needs
# to list, start and describe it and to open its backups: the desktop entry, the icons, the
# AppStream metainfo, the backup file's MIME type and the manual pages.
include(GNUInstallDirs)

# The application's AppStream id; the metainfo file is named after it.
set(VELMORA_APP_ID it.velmora.Velmora)
# The day this version was released: the metainfo's release and the package's changelog.
set(VELMORA_RELEASE_DATE 2026-12-18)

set(VELMORA_ICONS ${PROJECT_SOURCE_DIR}/src/resources/assets/icons)
set(VELMORA_ICON_SIZES 16 32 48 64 128 256 512)
set(VELMORA_RESOURCES ${PROJECT_SOURCE_DIR}/src/resources)
# The library is velmora's own, not one for other programs: it goes in a folder of its own,
# which no other program searches; on Debian below the architecture's folder, as packages keep
# their private libraries (and so the linker's cache is no business of the package's).
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(VELMORA_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/velmora)
else()
  set(VELMORA_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/velmora)
endif()

# Everything the install copies is built by this one target (`make run`, `make install` and
# `make package` build it), so an install after either finds every file.
add_custom_target(velmora_programs)
add_dependencies(velmora_programs velmora_executable velmora-cli)
# An install copies what velmora_programs built: it need not build the tests and benchmarks too.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The library first: an install that stops half-way leaves no program without it.
# No headers are installed, so no development link either.
install(TARGETS velmora LIBRARY DESTINATION ${VELMORA_PRIVATE_LIBDIR} NAMELINK_SKIP)
# Installed, the programs find the library relative to themselves, wherever the prefix is.
set_target_properties(
  velmora_executable velmora-cli PROPERTIES INSTALL_RPATH "$ORIGIN/../${VELMORA_PRIVATE_LIBDIR}")
install(TARGETS velmora_executable velmora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${VELMORA_RESOURCES}/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELMORA_RESOURCES}/velmora-backup.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME velmora.xml)
configure_file(${VELMORA_RESOURCES}/velmora.metainfo.xml.in ${PROJECT_BINARY_DIR}/${VELMORA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VELMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The application's icon and its backup file's, at every size desktops look up.
foreach(icon velmora:apps application-x-velmora-backup:mimetypes)
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 name)
  list(GET icon 1 context)
  install(FILES ${VELMORA_ICONS}/${name}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/${context})
  foreach(size ${VELMORA_ICON_SIZES})
    install(FILES ${VELMORA_ICONS}/hicolor/${size}x${size}/${context}/${name}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/${context})
  endforeach()
endforeach()

# The PNGs are rendered from the SVGs and kept in the repository: `make icons`
# after changing the artwork.
add_executable(velmora_render_icons EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/scripts/render_icons.cpp)
target_link_libraries(velmora_render_icons PRIVATE Qt6::Gui Qt6::Svg)
add_custom_target(icons COMMAND velmora_render_icons ${VELMORA_ICONS} VERBATIM)

if(UNIX AND NOT APPLE)
  # `date -R` of the release day, without `date`: the days since 1970 (H. Hinnant's days from
  # civil), through SOURCE_DATE_EPOCH, which string(TIMESTAMP) honours.
  string(REPLACE "-" ";" day ${VELMORA_RELEASE_DATE})
  list(GET day 0 year)
  list(GET day 1 month)
  list(GET day 2 dayOfMonth)
  math(EXPR month "${month}")
  math(EXPR dayOfMonth "${dayOfMonth}")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR monthFromMarch "${month} + 9")
  else()
    math(EXPR monthFromMarch "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR yearOfEra "${year} - ${era} * 400")
  math(EXPR dayOfYear "(153 * ${monthFromMarch} + 2) / 5 + ${dayOfMonth} - 1")
  math(EXPR dayOfEra "${yearOfEra} * 365 + ${yearOfEra} / 4 - ${yearOfEra} / 100 + ${dayOfYear}")
  math(EXPR releaseEpoch "(${era} * 146097 + ${dayOfEra} - 719468) * 86400")
  set(buildEpoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${releaseEpoch})
  string(TIMESTAMP VELMORA_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${buildEpoch}")

  # Manual pages and the documents Debian asks of every package, compressed as it wants them:
  # at the highest level, without a time stamp.
  set(VELMORA_PACKAGE_MAINTAINER "Velmora <velmora@example.org>"
      CACHE STRING "Who answers for the Debian package: its Maintainer field and changelog")
  configure_file(${PROJECT_SOURCE_DIR}/package/changelog.in ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
  file(READ ${VELMORA_RESOURCES}/fonts/OFL.txt ofl)
  string(FIND "${ofl}" "PREAMBLE" preamble)
  string(SUBSTRING "${ofl}" ${preamble} -1 ofl)
  configure_file(${PROJECT_SOURCE_DIR}/package/copyright ${PROJECT_BINARY_DIR}/package/copyright.head @ONLY)
  file(READ ${PROJECT_BINARY_DIR}/package/copyright.head copyright)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/package/copyright CONTENT "${copyright}${ofl}" @ONLY)
  set(compressed)
  foreach(file ${VELMORA_RESOURCES}/man/velmora.1 ${VELMORA_RESOURCES}/man/velmora-cli.1
               ${PROJECT_BINARY_DIR}/package/changelog)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/${name}.gz
                       COMMAND gzip -9 -n -c ${file} > ${PROJECT_BINARY_DIR}/package/${name}.gz
                       DEPENDS ${file} VERBATIM)
    list(APPEND compressed ${PROJECT_BINARY_DIR}/package/${name}.gz)
  endforeach()
  add_custom_target(velmora_documents ALL DEPENDS ${compressed})
  add_dependencies(velmora_programs velmora_documents)
  install(FILES ${PROJECT_BINARY_DIR}/package/velmora.1.gz ${PROJECT_BINARY_DIR}/package/velmora-cli.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/package/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
