# Puts the default data beside the program: cmake -DSRC=data -DDST=bin/data -P SyncData.cmake
# Files already there with the same time stamp are skipped. The player's options file is copied
# only when the program folder has none yet, so a rebuild never undoes the player's choices.
file(COPY "${SRC}/" DESTINATION "${DST}" PATTERN "options.txt" EXCLUDE)
if(NOT EXISTS "${DST}/options.txt")
  file(COPY "${SRC}/options.txt" DESTINATION "${DST}")
endif()
