// Code words (low byte first) decoded into IL lines against a small
// instruction catalogue.
#include "FuzzCatalogue.h"

#include <quillon/Quillon.h>

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList lines;
    Quillon decoder(fuzzCatalogue(), fuzzBytes(data, size), lines);
    (void)decoder.errorText();
    return 0;
}
