// IL text assembled into code words against a small instruction catalogue.
#include "FuzzCatalogue.h"

#include <quillon/IL_compiled.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray code;
    IL_compiled il(fuzzCatalogue(), QString::fromUtf8(fuzzBytes(data, size)), code, false);
    (void)il.succeeded();
    return 0;
}
