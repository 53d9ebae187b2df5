# One sanitizer build for both the tests and the fuzz targets (FIGURA_FUZZ with FIGURA_SANITIZE). What a fuzz
# target can reach (engine, sdk, game, app, fuzz) is built with -O1 and the fuzzer's coverage hooks, which
# make -O0 code three times slower to run. The tests' own code and the tools keep the build type's flags:
# they run little of their own, and -O0 compiles in a third of the time. The tools and the test fixtures,
# one batch each, gain nothing from a precompiled header, and the shared one is built with the -O1 flags.
#
# figura_fuzz_role(<target> <its folder> <variable>) sets the variable to how the target is built there:
# "fuzz" (-O1 and coverage), "test" (the tests' precompiled header) or "alone" (no precompiled header).
function(figura_fuzz_role t dir out)
    if(t MATCHES "^(test_|figura_pch_test$)")
        set(${out} test PARENT_SCOPE)
    elseif(t STREQUAL "figura_test_support" OR dir MATCHES "^${PROJECT_SOURCE_DIR}/tools(/|$)")
        set(${out} alone PARENT_SCOPE)
    else()
        set(${out} fuzz PARENT_SCOPE)
    endif()
endfunction()
