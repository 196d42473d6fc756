# The layer check on single includes of a file in dbase/data/, which may
# include its own layer, file and util: each case says whether the check
# lets it pass. Run as: cmake -DCHECK=<script> -DWORK=<empty folder> -P this.
cmake_minimum_required(VERSION 3.25)
set(cases
  "\"Table.h\"|pass"
  "\"dbase/file/EngineFile.h\"|pass"
  "\"../util/Convert.h\"|pass"
  "\"platform/NumText.h\"|pass"
  "\"../../platform/NumText.h\"|pass"
  "\"dbase/index/IndexFile.h\"|refused"
  "<dbase/index/IndexFile.h>|refused"
  "\"../index/IndexFile.h\"|refused"
  "\"./../query/../index/TagFile.h\"|refused"
  "\"../../dbase/trans/Transaction.h\"|refused"
  "\"../Engine.h\"|refused")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/dbase/data)
set(failures "")
foreach(c ${cases})
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 include)
  list(GET c 1 want)
  file(WRITE ${WORK}/dbase/data/Case.cpp "// a case\n  #  include ${include} // why\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DLAYER=data "-DALLOWED=data;file;util"
            -DFILES=${WORK}/dbase/data/Case.cpp -DSOURCE_DIR=${WORK} -P ${CHECK}
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(rc EQUAL 0)
    set(got pass)
  else()
    set(got refused)
    if(NOT err MATCHES "dbase/data/Case.cpp includes")
      string(APPEND failures "${include}: refused without naming the file: ${err}\n")
    endif()
  endif()
  if(NOT got STREQUAL want)
    string(APPEND failures "${include}: ${got}, expected ${want}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
