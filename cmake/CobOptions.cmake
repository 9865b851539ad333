# Compiler settings for the project's own targets.

if(COB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(COB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "COB_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # The C library's formatting and scanning follow C99 exactly, as on Linux,
  # so both builds write the same bytes.
  add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
  # Float arithmetic in SSE registers, rounded to float and double at every
  # step as on x86-64: the x87 unit keeps extra precision and would change
  # the last bits of computed values, such as exported material colours.
  add_compile_options(-msse2 -mfpmath=sse)
  # Nothing but Windows' own DLLs at run time.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

if(EMSCRIPTEN)
  # cobtool catches what a file makes the code throw; the browser's own
  # exceptions cost far less than emulated ones.
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
endif()

function(cob_our_code target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wnon-virtual-dtor -Wno-missing-field-initializers)
  if(COB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12, native and mingw-w64 alike, misreports std::string's own
    # copies at -O2 and above ("literal" + std::string: -Wrestrict inside
    # <bits/char_traits.h>, GCC bug 105329); GCC 13 no longer does.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# The plug-in module: one exported entry, everything else hidden.
function(cob_plugin_module target)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME cobfilter
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/plugin/cobfilter.def)
  else()
    set_target_properties(${target} PROPERTIES PREFIX "lib")
  endif()
endfunction()
