# Installs the build tree into a fresh prefix and runs the installed velmora-cli: the install
# rules place every file, and the installed program finds its library there, in the folder of
# its own (LIBDIR).
# cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=... -DLIBDIR=... -P install_test.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

include(GNUInstallDirs)
set(expected
    ${CMAKE_INSTALL_BINDIR}/velmora
    ${CMAKE_INSTALL_BINDIR}/velmora-cli
    ${CMAKE_INSTALL_DATADIR}/applications/velmora.desktop
    ${CMAKE_INSTALL_DATADIR}/metainfo/it.velmora.Velmora.metainfo.xml
    ${CMAKE_INSTALL_DATADIR}/mime/packages/velmora.xml
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps/velmora.svg
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes/application-x-velmora-backup.svg)
foreach(size 16 32 48 64 128 256 512)
  list(APPEND expected ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps/velmora.png
       ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes/application-x-velmora-backup.png)
endforeach()
foreach(file ${expected})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB library ${PREFIX}/${LIBDIR}/libvelmora.so.*)
if(NOT library)
  message(FATAL_ERROR "the library is not installed in ${LIBDIR}")
endif()

# The installed program must load the installed library, not the one in the build tree.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${PREFIX}/${CMAKE_INSTALL_BINDIR}/velmora-cli --version
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output STREQUAL "velmora-cli ${VERSION}\n")
  message(FATAL_ERROR "installed velmora-cli --version: ${result} '${output}' ${errors}")
endif()
execute_process(COMMAND ldd ${PREFIX}/${CMAKE_INSTALL_BINDIR}/velmora-cli OUTPUT_VARIABLE linked)
string(FIND "${linked}" "=> ${PREFIX}/" position)
if(position EQUAL -1)
  message(FATAL_ERROR "velmora-cli does not load the installed library:\n${linked}")
endif()
file(REMOVE_RECURSE ${PREFIX})
