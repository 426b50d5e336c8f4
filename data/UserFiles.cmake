# Files of the program folder that become the user's once they are there:
# the measurement database Gas.mdb and the chart settings files the program
# ships (the user may save over them). The build keeps a copy of its own of
# each and puts it into the program folder only when the folder lacks the
# file; a file that is there is never replaced or written by a build,
# whatever changed. Build steps that need such a file depend on the build's
# copy and work on that, never on the program folder's.
set(CINDRAL_PLACE_USER_FILE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/PlaceUserFile.cmake)

# Puts the build's copy FROM into the program folder as TO when TO is missing.
function(cindral_place_user_file target)
  cmake_parse_arguments(F "" "FROM;TO;COMMENT" "" ${ARGN})
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -DFROM=${F_FROM} -DTO=${F_TO} -P ${CINDRAL_PLACE_USER_FILE_SCRIPT}
    DEPENDS ${F_FROM} ${CINDRAL_PLACE_USER_FILE_SCRIPT}
    COMMENT "${F_COMMENT}"
    VERBATIM)
endfunction()

# cindral_gas_database(<target>
#   SCHEMA <schema script, configured with @PROJECT_VERSION@>
#   FRESH <where the build keeps the database it makes>
#   PROGRAM_FOLDER <folder>
#   MAKER <the mkdb executable target>)
#
# The build makes a database from the schema into FRESH, again whenever the
# schema or the tool changes; that file is the build's own and nothing else
# writes it. The program brings an older database up to date itself at
# start-up.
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

  cindral_place_user_file(${target} FROM ${DB_FRESH} TO ${DB_PROGRAM_FOLDER}/Gas.mdb
    COMMENT "Gas.mdb of the program folder: made when missing, else kept")
endfunction()

# cindral_user_file(<target> SOURCE <shipped file> COPY <the build's copy>
#   PROGRAM_FILE <file of the program folder>)
#
# The build's copy follows the shipped file; the program folder gets it only
# when it has no such file.
function(cindral_user_file target)
  cmake_parse_arguments(F "" "SOURCE;COPY;PROGRAM_FILE" "" ${ARGN})
  get_filename_component(name ${F_PROGRAM_FILE} NAME)
  add_custom_command(
    OUTPUT ${F_COPY}
    COMMAND ${CMAKE_COMMAND} -E copy ${F_SOURCE} ${F_COPY}
    DEPENDS ${F_SOURCE}
    VERBATIM)
  cindral_place_user_file(${target} FROM ${F_COPY} TO ${F_PROGRAM_FILE}
    COMMENT "${name} of the program folder: put there when missing, else kept")
endfunction()
