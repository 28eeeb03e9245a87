# The installation data lies beside the programs, as in an installation, so the
# IDE and the test programs in bin/ find the device list folder. Its folders are
# made in the build and its files linked, so that each HMI device type's folder
# can also hold the plug-ins the build makes for that device type, as an
# installation has them.
set(QUORVANTIS_DEVICE_LIST_SOURCE ${PROJECT_SOURCE_DIR}/data/Devicelist)
set(QUORVANTIS_DEVICE_LIST_DIR ${CMAKE_BINARY_DIR}/bin/Devicelist)

# Makes target a real folder tree whose files are links to those of source
# (copies where no link can be made), so that what a program writes below it
# stays in the build instead of reaching the checkout.
function(quorvantis_mirror_data_folder source target)
    # Earlier builds linked the whole folder: only the link goes.
    if(IS_SYMLINK ${target})
        file(REMOVE ${target})
    endif()
    file(GLOB_RECURSE entries CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${source} ${source}/*)
    foreach(entry IN LISTS entries)
        get_filename_component(folder ${target}/${entry} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        if(IS_SYMLINK ${source}/${entry})
            # A language folder that is another one's link stays a link inside the mirror.
            file(READ_SYMLINK ${source}/${entry} linked)
            if(NOT EXISTS ${target}/${entry})
                file(CREATE_LINK ${linked} ${target}/${entry} SYMBOLIC)
            endif()
        else()
            file(CREATE_LINK ${source}/${entry} ${target}/${entry} SYMBOLIC COPY_ON_ERROR)
        endif()
    endforeach()
endfunction()

function(quorvantis_mirror_device_list)
    set(source ${QUORVANTIS_DEVICE_LIST_SOURCE})
    set(target ${QUORVANTIS_DEVICE_LIST_DIR})
    quorvantis_mirror_data_folder(${source} ${target})
    file(GLOB_RECURSE entries CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${source} ${source}/*.xml)
    set(deviceTypes)
    foreach(entry IN LISTS entries)
        if(IS_SYMLINK ${source}/${entry})
            continue()
        endif()
        file(STRINGS ${source}/${entry} hmiDevice REGEX "<HMI_DEVICE" LIMIT_COUNT 1)
        if(hmiDevice)
            get_filename_component(folder ${target}/${entry} DIRECTORY)
            list(APPEND deviceTypes ${folder})
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY QUORVANTIS_HMI_DEVICE_TYPE_DIRS ${deviceTypes})
endfunction()

# Puts a built driver (kind "drivers") or service (kind "services") plug-in into
# every HMI device type folder, under <kind>/<id>/1.0.0 as the descriptions'
# paths name them; the id is the library name after its prefix, '_' read as '-'.
function(quorvantis_device_type_plugin target kind)
    get_property(deviceTypes GLOBAL PROPERTY QUORVANTIS_HMI_DEVICE_TYPE_DIRS)
    string(REGEX MATCH "^[a-z]+_(.+)$" matched ${target})
    string(REPLACE "_" "-" id "${CMAKE_MATCH_1}")
    foreach(folder IN LISTS deviceTypes)
        set(destination ${folder}/${kind}/${id}/1.0.0)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory ${destination}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${destination}/
            VERBATIM)
    endforeach()
endfunction()
