// A workbook as the spreadsheet import reads it. An input is a mode byte and
// then, for an even mode, the .xlsx file itself; for an odd mode, the parts of
// a package, each a name length byte, the name, a data length (two bytes,
// little-endian) and the data, zipped here so that the XML inside is what
// varies. Every cell a sheet holds reads back through the document.
#include "FuzzSupport.h"

#include <foundation/zip/ZipHelper.h>
#include <platform/xlsx/Document.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir *g_folder = nullptr;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The package of the parts in `input`, written to `path`.
bool zipParts(const QByteArray &input, const QString &path)
{
    QList<ZipHelper::SourceFile> files;
    int at = 0;
    while (at < input.size()) {
        const int nameLength = quint8(input[at]);
        const QString name = QString::fromUtf8(input.mid(at + 1, nameLength));
        at += 1 + nameLength;
        if (at + 2 > input.size())
            break;
        const int dataLength = quint8(input[at]) | quint8(input[at + 1]) << 8;
        const QString part = g_folder->filePath(QStringLiteral("part%1").arg(files.size()));
        if (!writeFile(part, input.mid(at + 2, dataLength)))
            return false;
        at += 2 + dataLength;
        files.append({name, part});
    }
    return ZipHelper::writeArchive(path, files, QString());
}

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
    g_folder = new QTemporaryDir;
    std::atexit([] { g_folder->remove(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input = fuzzBytes(data + 1, size - 1);
    const QString path = g_folder->filePath(QStringLiteral("book.xlsx"));
    if (!(data[0] % 2 == 0 ? writeFile(path, input) : zipParts(input, path)))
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
