#pragma once

#include "Format.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class QXmlStreamReader;

namespace QXlsx {

class Worksheet;

// Reads the cells of one worksheet part into a sheet.
class SheetXmlReader
{
public:
    // False when the part is no well-formed XML.
    static bool read(const QByteArray &data, const QStringList &strings, const QList<Format> &formats, Worksheet *sheet);

    // The two ways read() takes. The plain one handles the ASCII parts that
    // spreadsheet programs write (no inline strings, comments, prefixed
    // elements or other encodings) in a fraction of the time; for anything
    // else it answers false and leaves the sheet untouched, and the general
    // one, on the stream reader, takes over.
    static bool readPlain(const QByteArray &data, const QStringList &strings, const QList<Format> &formats,
                          Worksheet *sheet);
    static bool readGeneral(const QByteArray &data, const QStringList &strings, const QList<Format> &formats,
                            Worksheet *sheet);

    // The text of the current <si> or <is>: its <t>, or the <t> of its runs;
    // phonetic runs are left out.
    static QString readStringItem(QXmlStreamReader &xml);
};

} // namespace QXlsx
