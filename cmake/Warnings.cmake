# Project-wide warning and sanitizer settings, applied to our own targets.
add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference -Wformat=2)
# GCC 12 reports out-of-bounds copies, reads and writes inside inlined std::string joins that are
# not (which ones depends on inlining, so on the path of the checkout and the
# precompiled headers); those checks are left to the sanitizers.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(project_options INTERFACE -Wno-array-bounds -Wno-stringop-overread
    -Wno-stringop-overflow)
endif()
if(WARNINGS_AS_ERRORS)
  target_compile_options(project_options INTERFACE -Werror)
endif()
if(ENABLE_SANITIZERS)
  # -O1, as the sanitizers advise: their instrumented -O2 takes twice as long to compile.
  target_compile_options(project_options INTERFACE -O1 -fsanitize=address,undefined
                                                   -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
  # GCC's flow analysis under the sanitizers reports uninitialised members inside
  # the standard library's regex and function code that are not.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(project_options INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()
