# What makes a build fast: light debug info where full is not wanted, a fast
# linker, and precompiled headers of the outside libraries every file parses.

# full: -g (split into .dwo files, so links stay small); lines: -g1, line
# tables only, enough for a sanitizer's stack traces; none: -g0.
set(DEBUG_INFO full CACHE STRING "Debug information: full, lines or none")
set_property(CACHE DEBUG_INFO PROPERTY STRINGS full lines none)
if(DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(DEBUG_INFO STREQUAL "none")
  add_compile_options(-g0)
elseif(DEBUG_INFO STREQUAL "full")
  if(CMAKE_BUILD_TYPE MATCHES "Deb")
    add_compile_options(-gsplit-dwarf)
  endif()
else()
  message(FATAL_ERROR "DEBUG_INFO must be full, lines or none, not ${DEBUG_INFO}")
endif()

# mold, else lld, else the compiler's default linker.
set(FAST_LINKER auto CACHE STRING "Linker: auto (mold, then lld), mold, lld or default")
set(_linker "")
if(FAST_LINKER STREQUAL "auto")
  find_program(_mold ld.mold)
  find_program(_lld ld.lld)
  if(_mold)
    set(_linker mold)
  elseif(_lld)
    set(_linker lld)
  endif()
elseif(NOT FAST_LINKER STREQUAL "default")
  set(_linker ${FAST_LINKER})
endif()
if(_linker)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=${_linker} HAVE_FUSE_LD_${_linker})
  if(HAVE_FUSE_LD_${_linker})
    add_link_options(-fuse-ld=${_linker})
    message(STATUS "Linking with ${_linker}")
  endif()
endif()

option(ENABLE_PCH "Precompile the standard library's, JSON's and the test framework's headers" ON)

# The outside headers nearly every file of the game parses.
set(GAME_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <deque> <filesystem> <functional>
  <map> <memory> <optional> <set> <sstream> <string> <string_view> <unordered_map>
  <utility> <variant> <vector> <nlohmann/json.hpp>)

# game_precompile(target [TEST]): the target's own precompiled header; TEST adds
# GoogleTest and GoogleMock.
function(game_precompile target)
  if(NOT ENABLE_PCH)
    return()
  endif()
  set(_headers ${GAME_PCH_HEADERS})
  if("TEST" IN_LIST ARGN)
    list(APPEND _headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()
