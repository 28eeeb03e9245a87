# Every library, program and test of the suite is declared through the
# functions below, so that one map knows which folder builds what and on
# what it depends. The map is written at the end of the configure step and a
# test (architecture_dependencies) fails on a dependency cycle or on an
# include of a library that is not declared.
#
# Headers are included with their folder: <plcmodel/PLC.h>, <vm/core/VmContext.h>,
# <quillon/IL_compiled.h>. The trees ide/, simulator/ and panel/ are include
# roots of their own; every other top-level folder is included from the source root.

set(QUORVANTIS_INCLUDE_TREES ide simulator panel)

# The only IDE libraries whose headers code outside ide/ may include: the
# data-model declarations compiled into Quillon as well, and the interface of
# the fieldbus plug-ins with the AI outcome record its answers carry.
set(QUORVANTIS_IDE_BRIDGES plcmodel_kinds plcmodel_shared ladder_cells_shared fieldbus_plugin_api ide_agent_base)

function(quorvantis_include_root dir out)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${dir}")
    string(REGEX REPLACE "/.*" "" tree "${rel}")
    if(tree IN_LIST QUORVANTIS_INCLUDE_TREES)
        set(${out} "${PROJECT_SOURCE_DIR}/${tree}" PARENT_SCOPE)
    else()
        set(${out} "${PROJECT_SOURCE_DIR}" PARENT_SCOPE)
    endif()
endfunction()

# Records a target for the dependency map.
function(quorvantis_record_target name kind)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    set(sources)
    foreach(src IN LISTS ARG_SOURCES)
        get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND sources "${abs}")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY QUORVANTIS_TARGETS ${name})
    set_property(GLOBAL PROPERTY QUORVANTIS_TARGET_${name}_KIND "${kind}")
    set_property(GLOBAL PROPERTY QUORVANTIS_TARGET_${name}_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL PROPERTY QUORVANTIS_TARGET_${name}_SOURCES "${sources}")
    set_property(GLOBAL PROPERTY QUORVANTIS_TARGET_${name}_DEPENDS "${ARG_DEPENDS}")
endfunction()

# quorvantis_add_library(<name> [STATIC|SHARED|OBJECT|INTERFACE] [TEST] SOURCES <files...>
#                        [DEPENDS <targets...>] [PRIVATE_DEPENDS <targets...>]
#                        [HEADERS_OF <targets...>])
# DEPENDS are used by the library's headers and passed on to its users;
# PRIVATE_DEPENDS only by its sources. HEADERS_OF names libraries whose headers
# are used without linking them (an OBJECT library whose objects reach the
# program another way). OBJECT libraries are position-independent, as they are
# compiled into shared libraries and programs alike. A SHARED library is part
# of the installation (a library the programs link or a plug-in they load)
# unless it is a TEST one, a stand-in only tests load.
function(quorvantis_add_library name)
    cmake_parse_arguments(ARG "STATIC;SHARED;OBJECT;INTERFACE;TEST" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS;HEADERS_OF" ${ARGN})
    quorvantis_include_root("${CMAKE_CURRENT_SOURCE_DIR}" root)
    if(ARG_INTERFACE)
        add_library(${name} INTERFACE ${ARG_SOURCES})
        target_include_directories(${name} INTERFACE "${root}")
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    else()
        set(type STATIC)
        if(ARG_SHARED)
            set(type SHARED)
            if(NOT ARG_TEST)
                set_property(GLOBAL APPEND PROPERTY QUORVANTIS_INSTALLED_TARGETS ${name})
            endif()
        elseif(ARG_OBJECT)
            set(type OBJECT)
        endif()
        add_library(${name} ${type} ${ARG_SOURCES})
        if(ARG_OBJECT)
            set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        endif()
        target_include_directories(${name} PUBLIC "${root}")
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
        foreach(dep IN LISTS ARG_HEADERS_OF)
            target_include_directories(${name} PUBLIC $<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>)
        endforeach()
    endif()
    quorvantis_record_target(${name} library SOURCES ${ARG_SOURCES}
                             DEPENDS ${ARG_DEPENDS} ${ARG_PRIVATE_DEPENDS} ${ARG_HEADERS_OF})
endfunction()

# quorvantis_add_program(<name> SOURCES <files...> DEPENDS <targets...>)
function(quorvantis_add_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    quorvantis_include_root("${CMAKE_CURRENT_SOURCE_DIR}" root)
    target_include_directories(${name} PRIVATE "${root}")
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    quorvantis_record_target(${name} program SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY QUORVANTIS_INSTALLED_TARGETS ${name})
endfunction()

# The target "installation": every program with the shared libraries and
# plug-ins they link or load, without the tests and benchmarks; run.sh builds
# only it.
function(quorvantis_add_installation_target)
    get_property(targets GLOBAL PROPERTY QUORVANTIS_INSTALLED_TARGETS)
    add_custom_target(installation)
    add_dependencies(installation ${targets})
endfunction()

# Writes the map of every declared target and registers the check over it.
function(quorvantis_write_dependency_map)
    get_property(targets GLOBAL PROPERTY QUORVANTIS_TARGETS)
    set(json "{\n  \"sourceRoot\": \"${PROJECT_SOURCE_DIR}\",\n  \"binaryRoot\": \"${CMAKE_BINARY_DIR}\",")
    foreach(field includeTrees ideBridges)
        if(field STREQUAL "includeTrees")
            set(names ${QUORVANTIS_INCLUDE_TREES})
        else()
            set(names ${QUORVANTIS_IDE_BRIDGES})
        endif()
        string(APPEND json "\n  \"${field}\": [")
        set(sep "")
        foreach(n IN LISTS names)
            string(APPEND json "${sep}\"${n}\"")
            set(sep ", ")
        endforeach()
        string(APPEND json "],")
    endforeach()
    # Where Qt Widgets' headers lie, for the rule of the documents that use its undo framework alone.
    set(widgets_headers "")
    foreach(dir IN LISTS Qt5Widgets_INCLUDE_DIRS)
        if(dir MATCHES "/QtWidgets$")
            set(widgets_headers "${dir}")
        endif()
    endforeach()
    string(APPEND json "\n  \"qtWidgetsHeaders\": \"${widgets_headers}\",")
    string(APPEND json "\n  \"targets\": [")
    set(sep "")
    foreach(t IN LISTS targets)
        foreach(field KIND DIR SOURCES DEPENDS)
            get_property(${field} GLOBAL PROPERTY QUORVANTIS_TARGET_${t}_${field})
        endforeach()
        set(src_json "")
        set(s "")
        foreach(f IN LISTS SOURCES)
            string(APPEND src_json "${s}\"${f}\"")
            set(s ", ")
        endforeach()
        set(dep_json "")
        set(s "")
        foreach(d IN LISTS DEPENDS)
            string(APPEND dep_json "${s}\"${d}\"")
            set(s ", ")
        endforeach()
        string(APPEND json "${sep}\n    {\"name\": \"${t}\", \"kind\": \"${KIND}\", \"dir\": \"${DIR}\",\n     \"sources\": [${src_json}],\n     \"depends\": [${dep_json}]}")
        set(sep ",")
    endforeach()
    string(APPEND json "\n  ]\n}\n")
    file(WRITE "${CMAKE_BINARY_DIR}/dependency-map.json" "${json}")
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME architecture_dependencies
             COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/check-dependencies.py"
                     "${CMAKE_BINARY_DIR}/dependency-map.json")
    # Each rule of the check against a small tree that breaks it.
    file(GLOB fixtures LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/scripts/tests/dependency-rules/*")
    foreach(fixture IN LISTS fixtures)
        get_filename_component(rule "${fixture}" NAME)
        add_test(NAME architecture_rule_${rule}
                 COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/check-rule-fixture.py" "${fixture}")
    endforeach()
    add_test(NAME architecture_compiler_core_rule
             COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/test_compiler_core_rule.py")
    add_test(NAME architecture_floor_rules
             COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/tests/test_floor_rules.py")
endfunction()
