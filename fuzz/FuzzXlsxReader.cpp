// A workbook as the spreadsheet import reads it. An input is a mode byte and
// then, for an even mode, the .xlsx file itself; for an odd mode, the parts of
// a package, each a name length byte, the name, a data length (two bytes,
// little-endian) and the data, zipped here so that the XML inside is what
// varies. Every cell a sheet holds reads back through the document.
#include "FuzzZipParts.h"
#include "FuzzSupport.h"

#include <platform/xlsx/Document.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Equal, a number that is no number included.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.userType() == QMetaType::Double && b.userType() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input = fuzzBytes(data + 1, size - 1);
    const QString path = fuzzFolder().filePath(QStringLiteral("book.xlsx"));
    if (!(data[0] % 2 == 0 ? fuzzWriteFile(path, input) : fuzzZipParts(input, path)))
        return 0;
    QXlsx::Document document(path);
    for (const QString &name : document.sheetNames()) {
        if (!document.selectSheet(name) || !document.currentWorksheet())
            continue;
        const QXlsx::Worksheet *sheet = document.currentWorksheet();
        (void)sheet->dimension();
        for (auto it = sheet->cells().cbegin(); it != sheet->cells().cend(); ++it) {
            if (!sameValue(document.read(it.key().first, it.key().second), it.value().value)) {
                std::fprintf(stderr, "a cell does not read back through the document\n");
                std::abort();
            }
        }
    }
    return 0;
}
