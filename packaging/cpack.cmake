# CPack's settings for scripts/package.sh: a Debian package from a native
# build, a zip from the Windows build. Included after the install rules.
set(CPACK_PACKAGE_NAME cobfilter)
set(CPACK_PACKAGE_VENDOR "cobfilter developers")
set(COB_PACKAGE_MAINTAINER "cobfilter developers <cobfilter@example.org>" CACHE STRING
    "The Debian package's maintainer, name and mail address")
set(CPACK_PACKAGE_CONTACT "${COB_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trueSpace object and scene file filter, and cobtool")
set(CPACK_PACKAGE_DESCRIPTION
    "An import/export filter plug-in for trueSpace object (.cob) and scene (.scn)\n"
    "files, ASCII and binary, with cobtool, a command-line host that loads it to\n"
    "inspect such files, convert them between their forms and write glTF 2.0.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME cobfilter-${PROJECT_VERSION}-win32)
  # cobtool.exe has the C and C++ runtimes, their threads and the glTF
  # writer's libraries linked in: their licences go with it, as Debian
  # states them.
  foreach(licence IN ITEMS "mingw-w64-common:mingw-w64-runtime" "gcc-mingw-w64-base:gcc-runtime"
                           "libtinygltf-dev:tinygltf" "nlohmann-json3-dev:nlohmann-json"
                           "libstb-dev:stb")
    string(REPLACE ":" ";" licence "${licence}")
    list(GET licence 0 package)
    list(GET licence 1 name)
    install(FILES /usr/share/doc/${package}/copyright DESTINATION licences RENAME ${name}.txt)
  endforeach()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries it runs on are Debian's own, found by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  # The plug-in's folder is private: no ldconfig calls.
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/without_ldconfig_calls.cmake)
  # Debian wants the changelog compressed, beside the copyright file.
  set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(
    OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${changelog}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog
    COMMENT "Compressing the package's changelog")
  add_custom_target(cobfilter_changelog ALL DEPENDS ${changelog})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${changelog}
          DESTINATION share/doc/cobfilter)
endif()
include(CPack)
