# Writes a C++ source that holds the text files of a folder as a table of
# {name, text}, the name being the file name without its extension.
#   cmake -DDIR=folder -DGLOB=*.json -DOUT=file.cpp -DHEADER=dir/header.h
#         -DFUNCTION=name -P EmbedText.cmake
# The header declares `std::span<const EmbeddedText> FUNCTION()`.
file(GLOB _files ${DIR}/${GLOB})
list(SORT _files)
set(_delim "embed")
set(_out "// Made by the build from ${DIR}; edit the files there.\n")
string(APPEND _out "#include \"${HEADER}\"\n\n#include <array>\n\nnamespace game {\n\nnamespace {\n\n")
list(LENGTH _files _count)
string(APPEND _out "constexpr std::array<EmbeddedText, ${_count}> kFiles{{\n")
foreach(_f IN LISTS _files)
  get_filename_component(_name ${_f} NAME_WE)
  file(READ ${_f} _text)
  string(FIND "${_text}" ")${_delim}\"" _clash)
  if(NOT _clash EQUAL -1)
    message(FATAL_ERROR "${_f} holds the sequence )${_delim}\" and cannot be embedded")
  endif()
  string(APPEND _out "    {\"${_name}\", R\"${_delim}(${_text})${_delim}\"},\n")
endforeach()
string(APPEND _out "}};\n\n}  // namespace\n\nstd::span<const EmbeddedText> ${FUNCTION}() {\n    return kFiles;\n}\n\n}  // namespace game\n")
file(WRITE ${OUT} "${_out}")
