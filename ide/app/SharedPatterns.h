#pragma once

#include <QByteArray>
#include <QMap>
#include <QRegularExpression>
#include <QString>

// Patterns compiled once per process, without options: matching is
// case-sensitive, callers that accept lower case upper-case first.
extern const QRegularExpression vIndexPattern;        // V0..V7 alone or as an index suffix
extern const QRegularExpression zIndexPattern;        // Z0..Z7 alone or as an index suffix
extern const QRegularExpression varIdOperandPattern;  // "#<Id>" operand, Id of 1 to 3 digits
extern const QRegularExpression basedIntegerPattern;  // capture 1 base, capture 2 digits
extern const QRegularExpression ipv4AddressPattern;
extern const QRegularExpression subnetMaskPattern;    // contiguous masks only

// Download configuration sections that raise a system status bit; other
// sections (HARD among them) have none. Looked up by exact name.
extern const QMap<QString, QString> PlcConfigSection;

// Signatures of the archive container: the leading magic and the tag of its
// optional metadata block, both without terminator.
extern const QByteArray archiveMagic;
extern const QByteArray archiveMetaTag;
