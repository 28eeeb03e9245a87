#include "DomReader.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

bool fail(const QString &text, qint64 atLine, qint64 atColumn, QString *error, int *line, int *column)
{
    if (error)
        *error = text;
    if (line)
        *line = int(atLine);
    if (column)
        *column = int(atColumn);
    return false;
}

} // namespace

bool setBoundedDomContent(QDomDocument &document, const QByteArray &bytes, QString *error, int *line, int *column)
{
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth)
            return fail(QStringLiteral("elements nested deeper than %1 levels").arg(kMaxXmlDepth),
                        reader.lineNumber(), reader.columnNumber(), error, line, column);
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // A pass cut short by an error has not seen the depth of the rest.
    if (reader.hasError())
        return fail(reader.errorString(), reader.lineNumber(), reader.columnNumber(), error, line, column);
    return document.setContent(bytes, false, error, line, column);
}
