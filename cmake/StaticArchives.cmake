# Crypto++ and the ANTLR runtime are linked from their archives. As shared libraries they
# made over 40 per cent of the dynamic loader's symbol lookups at every start of a program, though a
# program uses a few of their classes (ciphers and hashes, the parser runtime). None of the
# shared libraries or plug-ins of the suite links either, so each program holds one copy.

# PkgConfig::CRYPTOPP in the calling folder, on the archive where there is one.
macro(quorvantis_find_cryptopp)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
    find_library(QUORVANTIS_CRYPTOPP_ARCHIVE NAMES libcrypto++.a libcryptopp.a HINTS ${CRYPTOPP_LIBRARY_DIRS})
    if(QUORVANTIS_CRYPTOPP_ARCHIVE)
        set_property(TARGET PkgConfig::CRYPTOPP PROPERTY INTERFACE_LINK_LIBRARIES "${QUORVANTIS_CRYPTOPP_ARCHIVE}")
    endif()
endmacro()
