# cmake -DFROM=<the build's own copy> -DTO=<file of the program folder>
#       -P PlaceUserFile.cmake
#
# Gives a program folder that lacks the file a copy of the one the build
# made. A TO that exists (also a link, even one whose target is gone for the
# moment) is the user's and is left exactly as it is.
if(NOT FROM OR NOT TO)
  message(FATAL_ERROR "PlaceUserFile.cmake needs FROM and TO")
endif()
if(EXISTS "${TO}" OR IS_SYMLINK "${TO}")
  return()
endif()

get_filename_component(folder "${TO}" DIRECTORY)
get_filename_component(name "${TO}" NAME)
file(MAKE_DIRECTORY "${folder}")
# Copied beside the build's copy and renamed into place, so the folder never
# holds a half-copied file; the rename never replaces a file that appeared
# meanwhile.
set(partial "${FROM}.placing")
file(REMOVE "${partial}")
file(COPY_FILE "${FROM}" "${partial}")
file(RENAME "${partial}" "${TO}" NO_REPLACE RESULT placed)
if(placed STREQUAL "NO_REPLACE")
  file(REMOVE "${partial}")
elseif(NOT placed STREQUAL "0")
  file(REMOVE "${partial}")
  message(FATAL_ERROR "Cannot put ${name} into ${folder}: ${placed}")
else()
  message(STATUS "${name} put into ${folder}")
endif()
