# The versions of the libraries the glTF writer is built on, as one text
# "NAME VERSION, ...", for cobtool --version.
# The header-only ones say theirs only in their first line.
function(cob_stb_header_version header name out)
  find_file(COB_STB_${name}_HEADER ${header} PATH_SUFFIXES stb)
  file(STRINGS "${COB_STB_${name}_HEADER}" first LIMIT_COUNT 1)
  if(first MATCHES "${name} - v([0-9.]+)")
    set(${out} "${name} ${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "${name}" PARENT_SCOPE)
  endif()
endfunction()

function(cob_gltf_library_versions out)
  find_package(TinyGLTF QUIET)
  find_package(meshoptimizer QUIET)
  find_package(PkgConfig QUIET)
  pkg_check_modules(COB_GLU_VERSION QUIET glu)
  cob_stb_header_version(stb_image.h stb_image image)
  cob_stb_header_version(stb_image_write.h stb_image_write image_write)
  string(CONCAT text "tinygltf ${TinyGLTF_VERSION}, meshoptimizer ${meshoptimizer_VERSION}, "
                "${image}, ${image_write}, GLU ${COB_GLU_VERSION_VERSION}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
