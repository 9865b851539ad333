# The versions of the libraries the glTF writer is built on, as one text
# "NAME VERSION, ...", for cobtool --version. Both builds compile Debian's
# headers of tinygltf and stb, which say their versions in comments.
function(cob_header_version header pattern name out)
  file(STRINGS ${header} lines REGEX "${pattern}" LIMIT_COUNT 1)
  if(lines MATCHES "${pattern}")
    set(${out} "${name} ${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "${name}" PARENT_SCOPE)
  endif()
endfunction()

function(cob_gltf_library_versions out)
  cob_header_version(/usr/include/tiny_gltf.h "^//  - v([0-9.]+) " tinygltf tinygltf)
  cob_header_version(/usr/include/stb/stb_image.h "stb_image - v([0-9.]+)" stb_image image)
  cob_header_version(/usr/include/stb/stb_image_write.h "stb_image_write - v([0-9.]+)"
                     stb_image_write image_write)
  if(WIN32)
    set(glu "GLU of Windows (glu32)")
  else()
    find_package(PkgConfig QUIET)
    pkg_check_modules(COB_GLU_VERSION QUIET glu)
    set(glu "GLU ${COB_GLU_VERSION_VERSION}")
  endif()
  set(${out} "${tinygltf}, ${image}, ${image_write}, ${glu}" PARENT_SCOPE)
endfunction()
