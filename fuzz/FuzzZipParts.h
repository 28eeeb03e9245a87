#pragma once

#include "FuzzFiles.h"

#include <foundation/zip/ZipHelper.h>

#include <QList>

// The package of the parts in `input`, written to `path`: each part a name
// length byte, the name, a data length (two bytes, little-endian) and the
// data, zipped here so that what varies is the data inside.
inline bool fuzzZipParts(const QByteArray &input, const QString &path)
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
        const QString part = fuzzFolder().filePath(QStringLiteral("part%1").arg(files.size()));
        if (!fuzzWriteFile(part, input.mid(at + 2, dataLength)))
            return false;
        at += 2 + dataLength;
        files.append({name, part});
    }
    return ZipHelper::writeArchive(path, files, QString());
}
