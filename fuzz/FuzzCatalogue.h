#pragma once

#include "FuzzSupport.h"

#include <quillon/tests/TestCatalogue.h>

// The small instruction catalogue of the assembler and decoder tests, made
// once for the whole run.
inline PLC *fuzzCatalogue()
{
    static TestCatalogue *catalogue = [] {
        fuzzQuietApplication();
        return new TestCatalogue;
    }();
    return catalogue->plc();
}
