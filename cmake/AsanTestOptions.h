#pragma once

// The AddressSanitizer options of every test program, included by its main so that they are always linked in.

#ifdef QUORVANTIS_ASAN_SUPPRESSIONS
// In the AddressSanitizer build: a global defined in two modules of a test program is a fault whatever
// its size, two classes of one name among them, but for the data-model objects the file names. The
// options are the runtime's defaults, so they hold for the test listing too; ASAN_OPTIONS overrides them.
extern "C" const char *__asan_default_options()
{
    return "detect_odr_violation=2:suppressions=" QUORVANTIS_ASAN_SUPPRESSIONS;
}
#endif
