# The measurement database Gas.mdb of a program folder.
#
# cindral_gas_database(<target>
#   SCHEMA <schema script, configured with @PROJECT_VERSION@>
#   FRESH <where the build keeps the database it makes>
#   PROGRAM_FOLDER <folder>
#   MAKER <the mkdb executable target>)
#
# The build makes a database from the schema into FRESH, again whenever the
# schema or the tool changes; that file is the build's own and nothing else
# writes it. <target> (built by default) then puts a copy of it into the
# program folder only when the folder has no Gas.mdb: a Gas.mdb that is
# there holds the user's data and is never replaced or written by a build,
# whatever changed. The program brings an older database up to date itself
# at start-up. Build steps that need a database depend on FRESH and work on
# a copy of it, never on the program folder's.
set(CINDRAL_PLACE_DATABASE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/PlaceDatabase.cmake)

function(cindral_gas_database target)
  cmake_parse_arguments(DB "" "SCHEMA;FRESH;PROGRAM_FOLDER;MAKER" "" ${ARGN})
  get_filename_component(fresh_dir ${DB_FRESH} DIRECTORY)
  set(script ${fresh_dir}/gas_schema.sql)
  configure_file(${DB_SCHEMA} ${script} @ONLY)

  add_custom_command(
    OUTPUT ${DB_FRESH}
    COMMAND ${DB_MAKER} --wal ${DB_FRESH} ${script}
    DEPENDS ${DB_MAKER} ${script}
    COMMENT "Making a fresh Gas.mdb from the schema"
    VERBATIM)

  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -DFRESH=${DB_FRESH} -DDATABASE=${DB_PROGRAM_FOLDER}/Gas.mdb
            -P ${CINDRAL_PLACE_DATABASE_SCRIPT}
    DEPENDS ${DB_FRESH} ${CINDRAL_PLACE_DATABASE_SCRIPT}
    COMMENT "Gas.mdb of the program folder: made when missing, else kept"
    VERBATIM)
endfunction()
