# quorvantis_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...> CORPUS <folder>)
# A fuzz target is a libFuzzer entry point (LLVMFuzzerTestOneInput). Built with
# QUORVANTIS_FUZZ=ON (clang only), every source of the build is instrumented
# for AddressSanitizer, UBSan and libFuzzer and the target is a libFuzzer
# program (scripts/fuzz.sh runs them). In the normal build the same target is
# a program that runs each file of its seed corpus once, registered as a test.
option(QUORVANTIS_FUZZ "Build the fuzz targets as libFuzzer programs (clang, AddressSanitizer, UBSan)" OFF)
if(QUORVANTIS_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUORVANTIS_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    add_compile_options(-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# A shared library or plug-in that must resolve every symbol at link time. In
# the fuzz build the sanitizer runtime lives in the program only, so there its
# symbols stay open in the library until it is loaded. scripts/fuzz.sh builds
# each of them with the fuzz targets.
function(quorvantis_link_no_undefined target)
    set_property(GLOBAL APPEND PROPERTY QUORVANTIS_FUZZ_PLUGINS ${target})
    if(NOT QUORVANTIS_FUZZ)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()

function(quorvantis_add_fuzz_target name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    quorvantis_include_root("${CMAKE_CURRENT_SOURCE_DIR}" root)
    target_include_directories(${name} PRIVATE "${root}")
    target_compile_definitions(${name} PRIVATE QUORVANTIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    get_filename_component(corpus "${ARG_CORPUS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY QUORVANTIS_FUZZ_TARGETS "${name}=${corpus}")
    if(QUORVANTIS_FUZZ)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz/FuzzReplayMain.cpp")
        add_test(NAME ${name}_seeds COMMAND ${name} "${corpus}")
        set_tests_properties(${name}_seeds PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    endif()
    quorvantis_record_target(${name} fuzz SOURCES ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/fuzz/FuzzReplayMain.cpp"
                             DEPENDS ${ARG_LIBS})
endfunction()

# The lists scripts/fuzz.sh reads: one "target corpus-folder" a line, the
# plug-ins, one a line, and every library that compiles (the fuzz build must
# compile the whole suite, not only what its targets link).
function(quorvantis_write_fuzz_list)
    get_property(entries GLOBAL PROPERTY QUORVANTIS_FUZZ_TARGETS)
    set(text "")
    foreach(entry IN LISTS entries)
        string(REPLACE "=" " " line "${entry}")
        string(APPEND text "${line}\n")
    endforeach()
    file(WRITE "${CMAKE_BINARY_DIR}/fuzz-targets.txt" "${text}")
    get_property(plugins GLOBAL PROPERTY QUORVANTIS_FUZZ_PLUGINS)
    list(JOIN plugins "\n" text)
    file(WRITE "${CMAKE_BINARY_DIR}/fuzz-plugins.txt" "${text}\n")
    get_property(targets GLOBAL PROPERTY QUORVANTIS_TARGETS)
    set(libraries "")
    foreach(t IN LISTS targets)
        get_property(kind GLOBAL PROPERTY QUORVANTIS_TARGET_${t}_KIND)
        get_target_property(type ${t} TYPE)
        if(kind STREQUAL "library" AND NOT type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND libraries ${t})
        endif()
    endforeach()
    list(JOIN libraries "\n" text)
    file(WRITE "${CMAKE_BINARY_DIR}/fuzz-libraries.txt" "${text}\n")
endfunction()
