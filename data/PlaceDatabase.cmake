# cmake -DFRESH=<database the build made> -DDATABASE=<program folder>/Gas.mdb
#       -P PlaceDatabase.cmake
#
# Gives a program folder without a database a copy of the one the build
# made. A DATABASE that exists (also a link, even one whose target is gone
# for the moment) is the user's and is left exactly as it is.
if(NOT FRESH OR NOT DATABASE)
  message(FATAL_ERROR "PlaceDatabase.cmake needs FRESH and DATABASE")
endif()
if(EXISTS "${DATABASE}" OR IS_SYMLINK "${DATABASE}")
  return()
endif()

get_filename_component(folder "${DATABASE}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
# Copied beside the fresh database and renamed into place, so the folder never
# holds a half-copied database; the rename never replaces a file that
# appeared meanwhile.
set(partial "${FRESH}.placing")
file(REMOVE "${partial}")
file(COPY_FILE "${FRESH}" "${partial}")
file(RENAME "${partial}" "${DATABASE}" NO_REPLACE RESULT placed)
if(placed STREQUAL "NO_REPLACE")
  file(REMOVE "${partial}")
elseif(NOT placed STREQUAL "0")
  file(REMOVE "${partial}")
  message(FATAL_ERROR "Cannot put a database into ${folder}: ${placed}")
else()
  message(STATUS "Gas.mdb made in ${folder}")
endif()
