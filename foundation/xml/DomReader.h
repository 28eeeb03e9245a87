#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// The deepest nesting of elements a file from outside may have. The DOM
// parser descends once per level and a few ten thousand levels overflow the
// stack; no file of the suite comes near this. An entity whose text holds
// markup is refused: each reference would open its elements anew.
constexpr int kMaxXmlDepth = 256;

// Parses bytes into document as QDomDocument::setContent does (without
// namespace processing), but only after a pass over the markup has found
// them no deeper than kMaxXmlDepth elements and declaring no entity that
// holds markup. The pass judges these only: what the DOM parser takes
// (control characters, bytes that are not UTF-8, undeclared entities,
// entities of text) it still takes. On failure error, line and column
// tell why and where.
[[nodiscard]] bool setBoundedDomContent(QDomDocument &document, const QByteArray &bytes, QString *error = nullptr,
                                        int *line = nullptr, int *column = nullptr);
