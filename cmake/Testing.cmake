# quorvantis_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program per folder; a QApplication exists for the whole run
# and every test runs with the offscreen platform.
include(GoogleTest)
find_package(GTest REQUIRED)

# The headers every test program and test-support library may include: readable GoogleTest output for Qt
# values (<PrintQt.h>), the rule for a missing peer (<MissingPeer.h>), kept screenshots (<TestScreenshots.h>) and the
# Qt messages of every thread captured (<MessageCapture.h>).
add_library(quorvantis_test_headers INTERFACE)
target_include_directories(quorvantis_test_headers INTERFACE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quorvantis_test_headers INTERFACE GTest::gtest Qt5::Widgets)
# A HOME and XDG folders of the program's own (<PrivateUserFolders.h>), for test and benchmark programs.
add_library(quorvantis_private_user_folders STATIC ${CMAKE_CURRENT_LIST_DIR}/PrivateUserFolders.h
            ${CMAKE_CURRENT_LIST_DIR}/PrivateUserFolders.cpp)
target_include_directories(quorvantis_private_user_folders PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quorvantis_private_user_folders PUBLIC Qt5::Core)
add_library(quorvantis_testmain STATIC ${CMAKE_CURRENT_LIST_DIR}/QtGTestMain.cpp ${CMAKE_CURRENT_LIST_DIR}/AsanTestOptions.h)
target_link_libraries(quorvantis_testmain PUBLIC quorvantis_test_headers GTest::gtest GTest::gmock Qt5::Widgets Qt5::Test
                      PRIVATE quorvantis_private_user_folders)
# The main of the programs whose tests must make no window: a core application only (CORE below).
add_library(quorvantis_core_testmain STATIC ${CMAKE_CURRENT_LIST_DIR}/QtGTestCoreMain.cpp
            ${CMAKE_CURRENT_LIST_DIR}/AsanTestOptions.h)
target_link_libraries(quorvantis_core_testmain PUBLIC quorvantis_test_headers GTest::gtest GTest::gmock Qt5::Core
                      PRIVATE quorvantis_private_user_folders)
foreach(testmain quorvantis_testmain quorvantis_core_testmain)
    target_compile_definitions(${testmain} PRIVATE QUORVANTIS_TEST_HOMES="${CMAKE_BINARY_DIR}/test-homes")
    if(QUORVANTIS_ASAN)
        target_compile_definitions(${testmain} PRIVATE
            QUORVANTIS_ASAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/scripts/asan-odr-suppressions.txt")
    endif()
endforeach()

# An X server of a test's own, or the one its program runs on, with a window manager and xdotool on it.
add_library(quorvantis_xdisplay_testsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/XvfbDisplay.h ${CMAKE_CURRENT_LIST_DIR}/XvfbDisplay.cpp)
target_include_directories(quorvantis_xdisplay_testsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quorvantis_xdisplay_testsupport PUBLIC Qt5::Gui)
# The program's own desktop, and a user's mouse and keys through its X server (xdotool).
add_library(quorvantis_desktop_mouse_testsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/DesktopMouse.h ${CMAKE_CURRENT_LIST_DIR}/DesktopMouse.cpp
            ${CMAKE_CURRENT_LIST_DIR}/OwnDesktop.h ${CMAKE_CURRENT_LIST_DIR}/OwnDesktop.cpp
            ${CMAKE_CURRENT_LIST_DIR}/DesktopFixture.h)
target_include_directories(quorvantis_desktop_mouse_testsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quorvantis_desktop_mouse_testsupport PUBLIC quorvantis_xdisplay_testsupport Qt5::Widgets Qt5::Test)

# quorvantis_add_test(<name> SOURCES <files...> LIBS <targets...> [RESOURCE_LOCK <name>] [XVFB] [CORE])
# RESOURCE_LOCK keeps the program's tests from running at the same time, for
# programs whose tests lay out one shared folder beside the program. XVFB runs
# the whole program on a virtual X display of its own, for tests that grab
# real screens; without Xvfb it runs offscreen and its tests see no display. CORE runs the tests
# under a core application alone, so that any widget they make stops the program.
find_program(QUORVANTIS_XVFB Xvfb)
function(quorvantis_add_test name)
    cmake_parse_arguments(ARG "XVFB;CORE" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_CORE)
        target_link_libraries(${name} PRIVATE quorvantis_core_testmain ${ARG_LIBS})
    else()
        target_link_libraries(${name} PRIVATE quorvantis_testmain ${ARG_LIBS})
    endif()
    quorvantis_include_root("${CMAKE_CURRENT_SOURCE_DIR}" root)
    target_include_directories(${name} PRIVATE "${root}")
    quorvantis_record_target(${name} test SOURCES ${ARG_SOURCES} DEPENDS ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        QUORVANTIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        QUORVANTIS_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    set(lock_property)
    if(ARG_RESOURCE_LOCK)
        set(lock_property RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    if(ARG_XVFB)
        if(QUORVANTIS_XVFB)
            add_test(NAME ${name} COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/run-on-own-xvfb.sh" $<TARGET_FILE:${name}>)
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 300 ${lock_property})
        else()
            add_test(NAME ${name} COMMAND ${name})
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 ${lock_property})
        endif()
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED user_folders)
        return()
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   TIMEOUT 300
                   FIXTURES_REQUIRED user_folders
                   ${lock_property})
endfunction()

# quorvantis_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# Built with the rest, run by hand: speed targets are never asserted in tests.
# Every benchmark program has user folders of its own from before its main on, whichever main it has
# (an object library, so that its one static object is always linked in).
find_package(benchmark QUIET)
set(QUORVANTIS_BENCH_HOMES "${CMAKE_BINARY_DIR}/bench-homes")
if(benchmark_FOUND)
    add_library(quorvantis_bench_user_folders OBJECT ${CMAKE_CURRENT_LIST_DIR}/BenchUserFolders.cpp)
    target_link_libraries(quorvantis_bench_user_folders PUBLIC quorvantis_private_user_folders)
    target_compile_definitions(quorvantis_bench_user_folders PRIVATE
        QUORVANTIS_BENCH_HOMES="${QUORVANTIS_BENCH_HOMES}")
endif()
function(quorvantis_add_benchmark name)
    if(NOT benchmark_FOUND)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main quorvantis_bench_user_folders ${ARG_LIBS})
    quorvantis_include_root("${CMAKE_CURRENT_SOURCE_DIR}" root)
    target_include_directories(${name} PRIVATE "${root}" "${PROJECT_SOURCE_DIR}/cmake")
    quorvantis_record_target(${name} benchmark SOURCES ${ARG_SOURCES} DEPENDS ${ARG_LIBS})
endfunction()

# The list of skipped tests that test.sh prints at the end of a run.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The user's own folders before and after every test program: a test writes only into the folders the test
# main gives it.
add_test(NAME user_folders_snapshot
         COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/user_folders.py" snapshot
                 "${CMAKE_BINARY_DIR}/Testing/user-folders.json" "${CMAKE_BINARY_DIR}/bin")
add_test(NAME user_folders_unchanged
         COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/user_folders.py" compare
                 "${CMAKE_BINARY_DIR}/Testing/user-folders.json" "${CMAKE_BINARY_DIR}/bin")
set_tests_properties(user_folders_snapshot PROPERTIES FIXTURES_SETUP user_folders)
set_tests_properties(user_folders_unchanged PROPERTIES FIXTURES_CLEANUP user_folders)

# Which of the user's own files the check above watches.
add_test(NAME scripts_user_folders
         COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/test_user_folders.py")
add_test(NAME scripts_list_skipped_and_failed_tests
         COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/test_list_skipped_and_failed_tests.py")
# How the catalogue check reads the translation helpers of a file.
add_test(NAME scripts_check_catalogues
         COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/test_check_catalogues.py")
# The exceptions of the AddressSanitizer builds' one-definition check.
add_test(NAME scripts_asan_odr_suppressions
         COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/test_asan_odr_suppressions.py")
# The Node.js version check of install-deps.sh.
add_test(NAME scripts_check_node_version
         COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/test_check_node_version.py")
set_tests_properties(scripts_check_node_version PROPERTIES SKIP_RETURN_CODE 77)
# The runner of the test programs on a virtual X display: a failing program fails, copies at once get displays of their own.
add_test(NAME scripts_run_on_own_xvfb
         COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/test_run_on_own_xvfb.py")
set_tests_properties(scripts_run_on_own_xvfb PROPERTIES SKIP_RETURN_CODE 77)
# What run.sh builds and the environment it gives the IDE.
add_test(NAME scripts_run_script
         COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/test_run_script.py" "${CMAKE_BINARY_DIR}")
