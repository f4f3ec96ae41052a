# The built-in EPSG tables of epsg/db (seed rows, release list, value baseline), generated at build
# time from their data files into constant arrays, one translation unit per table.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_epsg_tables_data "${CMAKE_SOURCE_DIR}/epsg/db/seed")
set(_epsg_tables_out "${CMAKE_BINARY_DIR}/generated/epsg/db")
set(_epsg_tables_sources)
foreach(_name EPSGSeedAxes EPSGSeedAxisNames EPSGSeedMethods EPSGSeedParameters EPSGSeedCoordinateSystems
              EPSGSeedUnits EPSGSeedUsages EPSGVersionsTable EPSGValueBaselinesTable)
  list(APPEND _epsg_tables_sources "${_epsg_tables_out}/${_name}.cpp")
endforeach()
file(GLOB _epsg_tables_inputs CONFIGURE_DEPENDS "${_epsg_tables_data}/*.tsv")
add_custom_command(
  OUTPUT ${_epsg_tables_sources}
  COMMAND Python3::Interpreter -B "${CMAKE_SOURCE_DIR}/tools/make_epsg_tables.py" "${_epsg_tables_data}"
          "${_epsg_tables_out}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_epsg_tables.py" ${_epsg_tables_inputs}
  COMMENT "Generating the EPSG seed and value tables"
  VERBATIM)
target_sources(velmor_epsg_db PRIVATE ${_epsg_tables_sources})
