#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// The deepest nesting of elements a file from outside may have. The DOM
// parser descends once per level and a few ten thousand levels overflow the
// stack; no file of the suite comes near this.
constexpr int kMaxXmlDepth = 256;

// Parses bytes into document as QDomDocument::setContent does (without
// namespace processing), but only after a stream pass has found them
// well-formed and no deeper than kMaxXmlDepth elements. On failure error,
// line and column tell why and where.
[[nodiscard]] bool setBoundedDomContent(QDomDocument &document, const QByteArray &bytes, QString *error = nullptr,
                                        int *line = nullptr, int *column = nullptr);
