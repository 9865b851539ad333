# The glTF writer's libraries for the Windows build, under the names the
# native build finds them by. tinygltf, nlohmann's JSON and stb are header
# only: their Debian headers are copied to one folder of their own (the
# rest of /usr/include is not for i686) and their code is compiled here.
# The tessellator is Windows' own GLU, glu32.
set(cross_include ${CMAKE_BINARY_DIR}/cross-include)
file(COPY /usr/include/tiny_gltf.h /usr/include/nlohmann /usr/include/stb/stb_image.h
     /usr/include/stb/stb_image_write.h DESTINATION ${cross_include})

add_library(cob_stb_win32 STATIC ${CMAKE_SOURCE_DIR}/gltf/common/win32/stb.cpp)
target_include_directories(cob_stb_win32 SYSTEM PUBLIC ${cross_include})
add_library(PkgConfig::STB ALIAS cob_stb_win32)

add_library(cob_tinygltf_win32 STATIC ${CMAKE_SOURCE_DIR}/gltf/common/win32/tinygltf.cpp)
target_include_directories(cob_tinygltf_win32 SYSTEM PUBLIC ${cross_include})
target_link_libraries(cob_tinygltf_win32 PRIVATE cob_stb_win32)
add_library(TinyGLTF::TinyGLTF ALIAS cob_tinygltf_win32)

add_library(cob_glu_win32 INTERFACE)
target_link_libraries(cob_glu_win32 INTERFACE glu32 opengl32)
add_library(PkgConfig::GLU ALIAS cob_glu_win32)
