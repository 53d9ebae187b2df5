cmake_minimum_required(VERSION 3.25)
# Writes the version header at every build; configure_file leaves it untouched when nothing changed,
# so only a new commit rebuilds what includes it.
execute_process(COMMAND git -C "${SRC}" rev-parse --short=12 HEAD OUTPUT_VARIABLE FIGURA_COMMIT
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE gitResult)
if(NOT gitResult EQUAL 0 OR FIGURA_COMMIT STREQUAL "")
    set(FIGURA_COMMIT "unknown")
endif()
file(WRITE "${OUT}.in" "#pragma once\n#define FIGURA_VERSION \"@VERSION@\"\n#define FIGURA_COMMIT \"@FIGURA_COMMIT@\"\n")
configure_file("${OUT}.in" "${OUT}" @ONLY)
