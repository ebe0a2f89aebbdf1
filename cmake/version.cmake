# Writes the version header: the project's version and the commit the sources
# were built from, "unknown" when they are not a git checkout (or git is not
# installed). A commit with uncommitted changes to tracked files ends in
# "-dirty". The build runs this script every time; the header is rewritten
# only when its text changes, so only what prints the version recompiles
# after a new commit.
#
# Usage: cmake -DSOURCE_DIR=... -DVERSION=... -DTEMPLATE=... -DOUTPUT=... -P version.cmake

set(PARVELLO_VERSION "${VERSION}")
set(PARVELLO_COMMIT "unknown")

find_package(Git QUIET)
if(GIT_FOUND)
  # Tags are left out so that the commit is always the hash itself.
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12 --exclude=*
    OUTPUT_VARIABLE described
    RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(status EQUAL 0 AND NOT described STREQUAL "")
    set(PARVELLO_COMMIT "${described}")
  endif()
endif()

configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
