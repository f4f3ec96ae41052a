# A built-in table generated at build time from its data file into a constant array of rows.
#   velmor_table(TARGET <library> DATA <file.tsv> HEADER <row type header> NAMESPACE <ns>
#                TYPE <row type> ARRAY <array name>)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(velmor_table)
  cmake_parse_arguments(ARG "" "TARGET;DATA;HEADER;NAMESPACE;TYPE;ARRAY" "" ${ARGN})
  get_filename_component(_stem "${ARG_DATA}" NAME_WE)
  get_filename_component(_dir "${ARG_DATA}" DIRECTORY)
  set(_out "${CMAKE_BINARY_DIR}/generated/${_dir}/${_stem}.cpp")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND Python3::Interpreter -B "${CMAKE_SOURCE_DIR}/tools/make_table.py" "${CMAKE_SOURCE_DIR}/${ARG_DATA}"
            "${_out}" "${ARG_HEADER}" "${ARG_NAMESPACE}" "${ARG_TYPE}" "${ARG_ARRAY}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_table.py" "${CMAKE_SOURCE_DIR}/${ARG_DATA}"
    COMMENT "Generating ${ARG_ARRAY} from ${ARG_DATA}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE "${_out}")
endfunction()
