# What `cmake --install` puts where. Everything is placed relative to the
# prefix, and cobtool finds its plug-in relative to itself, so an installed
# tree still works when moved.
#
#   native:  bin/cobtool, lib/cobfilter/libcobfilter.so (cobtool looks in
#            ../lib/cobfilter/), share/man/man1/cobtool.1.gz,
#            share/doc/cobfilter/README.md and docs/
#   Windows: cobtool.exe and cobfilter.dll side by side, README.md and docs/
#            beside them
if(WIN32)
  install(TARGETS cobtool RUNTIME DESTINATION .)
  install(TARGETS cobfilter RUNTIME DESTINATION . LIBRARY DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs DESTINATION .)
  return()
endif()

install(TARGETS cobtool RUNTIME DESTINATION bin)
# A module cobtool loads, not a library others link: it keeps its own
# directory and no version links.
install(TARGETS cobfilter LIBRARY DESTINATION lib/cobfilter)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/cobfilter)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs DESTINATION share/doc/cobfilter)

# The man page comes from the commands' descriptors, as cobtool's help does,
# written by cobtool_man_page when cobtool is built; compressed as Debian
# wants it, without a time stamp, so that every build makes the same bytes.
find_program(COB_GZIP gzip)
if(COB_GZIP)
  set(man_page ${CMAKE_BINARY_DIR}/man/cobtool.1)
  add_custom_command(
    OUTPUT ${man_page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND cobtool_man_page ${man_page}
    COMMAND ${COB_GZIP} -9nf ${man_page}
    DEPENDS cobtool_man_page
    COMMENT "Making the man page of cobtool from its commands' descriptors"
    VERBATIM)
  add_custom_target(cobtool_man_page_gz ALL DEPENDS ${man_page}.gz)
  install(FILES ${man_page}.gz DESTINATION share/man/man1)
else()
  message(STATUS "gzip missing: no man page for cobtool (scripts/deps.sh installs it)")
endif()
