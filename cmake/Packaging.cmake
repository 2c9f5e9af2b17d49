# Where `cmake --install` puts things, and the Debian package built from the
# same layout (`make package`, or `cpack -G DEB` in a configured build).
include(GNUInstallDirs)

install(TARGETS zvtimer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(ZV_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ZV_GEN_DIR ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${ZV_GEN_DIR})

# The manual page and the changelog go in compressed, the way man and the
# Debian tools expect them; -n keeps the name and time out, so that the same
# source gives the same bytes.
find_program(ZV_GZIP gzip)
function(zv_gzip source output)
  add_custom_command(
    OUTPUT ${ZV_GEN_DIR}/${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${ZV_GEN_DIR}/${output}.tmp
    COMMAND ${ZV_GZIP} -9nf ${ZV_GEN_DIR}/${output}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${ZV_GEN_DIR}/${output}.tmp.gz ${ZV_GEN_DIR}/${output}
    DEPENDS ${source}
    WORKING_DIRECTORY ${ZV_GEN_DIR}
    VERBATIM)
endfunction()
if(ZV_GZIP)
  zv_gzip(${PROJECT_SOURCE_DIR}/zvtimer.1 zvtimer.1.gz)
  zv_gzip(${ZV_PACKAGING_DIR}/changelog changelog.gz)
  add_custom_target(zvtimer_docs ALL DEPENDS ${ZV_GEN_DIR}/zvtimer.1.gz ${ZV_GEN_DIR}/changelog.gz)
  install(FILES ${ZV_GEN_DIR}/zvtimer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${ZV_GEN_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES zvtimer.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${ZV_PACKAGING_DIR}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Bash completion, where bash-completion looks for a command's own file.
install(FILES ${ZV_PACKAGING_DIR}/zvtimer.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zvtimer)

# The copyright file in the Debian format, with the license text of LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE ZV_LICENSE_TEXT)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" ZV_LICENSE_TEXT "${ZV_LICENSE_TEXT}")
string(REGEX REPLACE "\n+$" "" ZV_LICENSE_TEXT "${ZV_LICENSE_TEXT}")
string(REPLACE "\n\n" "\n.\n" ZV_LICENSE_TEXT "${ZV_LICENSE_TEXT}")
string(REPLACE "\n" "\n " ZV_LICENSE_TEXT " ${ZV_LICENSE_TEXT}")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE ZV_COPYRIGHT_LINE REGEX "^Copyright ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" ZV_COPYRIGHT_LINE "${ZV_COPYRIGHT_LINE}")
file(CONFIGURE OUTPUT ${ZV_GEN_DIR}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zvtimer

Files: *
Copyright: ${ZV_COPYRIGHT_LINE}
License: Expat
${ZV_LICENSE_TEXT}
" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${ZV_GEN_DIR}/copyright README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The operator's guide, under doc/ as in the source, so that the README's
# links to it hold.
install(FILES doc/commands.md doc/operating.md doc/performance.md doc/windows.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)

# The examples, and the service unit with the program's path under the
# prefix given at install time (`cmake --install --prefix` may change it).
install(FILES examples/ZVTIMER.INI examples/ZVTIMER.CFG
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The loop is copied and run as it stands (the service runs it): with its
# run bit.
install(PROGRAMS examples/zvloop.sh DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(CODE "
  file(READ \"${PROJECT_SOURCE_DIR}/examples/zvtimer-loop.service\" unit)
  string(REPLACE \"/usr/bin/zvtimer\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zvtimer\"
         unit \"\${unit}\")
  file(WRITE \"${ZV_GEN_DIR}/unit/zvtimer-loop.service\" \"\${unit}\")
  file(INSTALL \"${ZV_GEN_DIR}/unit/zvtimer-loop.service\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/examples\")
")

set(ZV_PACKAGE_MAINTAINER "the zvtimer authors <zvtimer@example.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME zvtimer)
set(CPACK_PACKAGE_VENDOR "the zvtimer authors")
set(CPACK_PACKAGE_CONTACT "${ZV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "weekly event timer that ends with the event's exit code")
# The summary above is the first line of the Debian description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"zvtimer reads a weekly schedule, shows the next event in a framed text
window with a running clock, and waits. When the event is due it records it
and exits with the event's exit code, so that the shell script that started
it runs the job the event stands for and starts the timer again. ESC, the
function keys and semaphore files of other programs end the wait early with
exit codes of their own. Without a terminal it runs headless, for example as
a systemd service (an example unit is included).")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ runtime come from dpkg-shlibdeps; the zone rules the timer
# reads through the C library come from tzdata.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS tzdata)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

if(ZV_BUILD_TESTS)
  enable_testing()
  set(ZV_INSTALL_TESTS ${PROJECT_SOURCE_DIR}/tests/install)
  add_test(NAME install.setup_deps COMMAND bash ${ZV_INSTALL_TESTS}/setup_deps_test.sh)
  add_test(NAME install.readme_examples
           COMMAND bash ${ZV_INSTALL_TESTS}/readme_test.sh $<TARGET_FILE:zvtimer>)
  add_test(NAME install.layout
           COMMAND bash ${ZV_INSTALL_TESTS}/install_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
  add_test(NAME install.version COMMAND bash ${ZV_INSTALL_TESTS}/version_test.sh $<TARGET_FILE:zvtimer>)
endif()
