// A device list file (catalogue, device description) read by the plain reader and by the DOM
// parser: the plain reader may leave a file to the DOM parser, but it must never take a file the
// DOM parser rejects, nor read one into another tree.
#include "FuzzSupport.h"

#include <plcmodel/DeviceListXml.h>

#include <QDomDocument>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const std::unique_ptr<DeviceListXmlDocument> plain = DeviceListXmlDocument::readPlain(bytes);
    QDomDocument dom;
    const bool wellFormed = dom.setContent(bytes);
    if (plain && !wellFormed) {
        std::fprintf(stderr, "the plain reader takes a file the DOM parser rejects\n");
        std::abort();
    }
    if (!plain || !wellFormed)
        return 0;
    QString difference;
    if (!plain->documentElement().sameTree(DeviceListXmlDocument::fromDom(dom)->documentElement(), &difference)) {
        std::fprintf(stderr, "the readers differ: %s\n", qPrintable(difference));
        std::abort();
    }
    return 0;
}
