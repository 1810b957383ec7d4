# Fails when the program BINARY holds a test entry point (ui::test::...,
# the recording back end's side for the tests, or the old layer's wsTest...
# seams) or a clock for the timers other than Qt's (the recording back end's
# manual clock). Run by CTest with -DBINARY=... -DNM=...
foreach(table dynamic full)
  if(table STREQUAL "dynamic")
    set(args -D --defined-only)
  else()
    set(args -C --defined-only)
  endif()
  execute_process(COMMAND ${NM} ${args} ${BINARY} RESULT_VARIABLE status OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${args} ${BINARY} failed: ${err}")
  endif()
  # The table was really read: the program's own entry is in the full one.
  if(table STREQUAL "full" AND NOT symbols MATCHES "QuarvelMain")
    message(FATAL_ERROR "no symbol table in ${BINARY}: nothing to look at")
  endif()
  string(REGEX MATCHALL "[^\n]*(ui::test::|_ZN2ui4test|ui::null::|_ZN2ui4null|ui_test|ManualClock|manualClock|passTime|wsTest|ws_testing|installSeams|Seams|TimerClock|tickTimer)[^\n]*" found "${symbols}")
  if(found)
    string(REPLACE ";" "\n" found "${found}")
    message(FATAL_ERROR "test entry points in the ${table} symbols of ${BINARY}:\n${found}")
  endif()
endforeach()
message(STATUS "no test entry points in ${BINARY}")
