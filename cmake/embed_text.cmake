# Writes OUTPUT, a C++ source defining `std::string_view NAME()` that returns the text of INPUT.
# Run at build time (cmake -P) so the shipped level documents are part of the program: no file
# to find at start-up, on any platform.
file(READ "${INPUT}" content)
set(delimiter "mt_doc")
string(FIND "${content}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace mt {\n"
  "std::string_view ${NAME}() {\n"
  "    static constexpr char text[] = R\"${delimiter}(${content})${delimiter}\";\n"
  "    return {text, sizeof(text) - 1};\n"
  "}\n"
  "}  // namespace mt\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
