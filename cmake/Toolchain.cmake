# Compiler cache, fast linker and warnings for every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra)

# Line tables only, compressed: each test program links the IDE's libraries whole, and with full
# debug information a build folder takes tens of gigabytes. Backtraces still name files and lines.
if(CMAKE_CXX_FLAGS_RELWITHDEBINFO MATCHES "-g( |$)")
    string(REGEX REPLACE "-g( |$)" "-g1\\1" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
    string(REGEX REPLACE "-g( |$)" "-g1\\1" CMAKE_C_FLAGS_RELWITHDEBINFO "${CMAKE_C_FLAGS_RELWITHDEBINFO}")
endif()
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gz QUORVANTIS_COMPRESSED_DEBUG)
if(QUORVANTIS_COMPRESSED_DEBUG)
    add_compile_options(-gz)
    add_link_options(-gz)
endif()

# A test build under AddressSanitizer (gcc or clang): every target instrumented,
# for example cmake -B build-asan -DQUORVANTIS_ASAN=ON, then ctest there. Its
# test programs check for globals defined twice among their modules, with the
# exceptions of scripts/asan-odr-suppressions.txt (cmake/QtGTestMain.cpp).
option(QUORVANTIS_ASAN "Instrument every target with AddressSanitizer" OFF)
if(QUORVANTIS_ASAN)
    add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address)
endif()

# The objects linked both into Quillon and into the programs define their
# globals twice by design. clang's reports name them by class, and the
# suppressions file excepts those classes; gcc's name a class's static member
# without its class, so there the objects register no globals at all.
function(quorvantis_exempt_shared_objects_from_odr_check target)
    if(QUORVANTIS_ASAN AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE --param=asan-globals=0)
    endif()
endfunction()

# A test build under ThreadSanitizer, for the paths that hand values between
# threads (the online monitor): cmake -B build-tsan -DQUORVANTIS_TSAN=ON.
option(QUORVANTIS_TSAN "Instrument every target with ThreadSanitizer" OFF)
if(QUORVANTIS_TSAN)
    if(QUORVANTIS_ASAN)
        message(FATAL_ERROR "QUORVANTIS_TSAN and QUORVANTIS_ASAN exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
