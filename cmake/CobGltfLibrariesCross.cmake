# The glTF writer's libraries for the Windows and the browser's builds,
# under the names the native build finds them by. tinygltf, nlohmann's JSON
# and stb are header only: their Debian headers are copied to one folder of
# their own (the rest of /usr/include is not for the target) and their code
# is compiled here. The tessellator is Windows' own GLU, glu32; the
# browser's is compiled from the source of Debian's GLU
# (scripts/glu_source.sh puts it in COB_GLU_SOURCE_DIR).
set(cross_include ${CMAKE_BINARY_DIR}/cross-include)
file(COPY /usr/include/tiny_gltf.h /usr/include/nlohmann /usr/include/stb/stb_image.h
     /usr/include/stb/stb_image_write.h DESTINATION ${cross_include})

add_library(cob_stb_cross STATIC ${CMAKE_SOURCE_DIR}/gltf/common/cross/stb.cpp)
target_include_directories(cob_stb_cross SYSTEM PUBLIC ${cross_include})
add_library(PkgConfig::STB ALIAS cob_stb_cross)

add_library(cob_tinygltf_cross STATIC ${CMAKE_SOURCE_DIR}/gltf/common/cross/tinygltf.cpp)
target_include_directories(cob_tinygltf_cross SYSTEM PUBLIC ${cross_include})
target_link_libraries(cob_tinygltf_cross PRIVATE cob_stb_cross)
add_library(TinyGLTF::TinyGLTF ALIAS cob_tinygltf_cross)

if(WIN32)
  add_library(cob_glu_cross INTERFACE)
  target_link_libraries(cob_glu_cross INTERFACE glu32 opengl32)
else()
  set(COB_GLU_SOURCE_DIR "" CACHE PATH "The source of Debian's GLU (scripts/glu_source.sh)")
  if(NOT EXISTS ${COB_GLU_SOURCE_DIR}/src/libtess/tess.c)
    message(FATAL_ERROR "No GLU source in COB_GLU_SOURCE_DIR (run scripts/glu_source.sh)")
  endif()
  enable_language(C)
  set(glu_tessellator dict geom memalloc mesh normal priorityq render sweep tess tessmono)
  list(TRANSFORM glu_tessellator PREPEND ${COB_GLU_SOURCE_DIR}/src/libtess/)
  list(TRANSFORM glu_tessellator APPEND .c)
  add_library(cob_glu_cross STATIC ${glu_tessellator})
  target_include_directories(cob_glu_cross SYSTEM PUBLIC ${COB_GLU_SOURCE_DIR}/include)
  target_include_directories(cob_glu_cross PRIVATE ${COB_GLU_SOURCE_DIR}/src/include)
  # Without its debugging checks, as a release build; its own code's
  # warnings are not ours to mend.
  target_compile_definitions(cob_glu_cross PRIVATE NDEBUG)
  target_compile_options(cob_glu_cross PRIVATE -w)
endif()
add_library(PkgConfig::GLU ALIAS cob_glu_cross)
