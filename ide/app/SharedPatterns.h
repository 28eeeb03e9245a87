#pragma once

#include <QByteArray>
#include <QRegularExpression>

// Operand and literal patterns: views of the PLC model's vocabulary, compiled
// once per process without options (matching is case-sensitive, callers that
// accept lower case upper-case first).
extern const QRegularExpression &vIndexPattern;        // V0..V7 alone or as an index suffix
extern const QRegularExpression &zIndexPattern;        // Z0..Z7 alone or as an index suffix
extern const QRegularExpression &varIdOperandPattern;  // "#<Id>" operand, Id of 1 to 3 digits
extern const QRegularExpression &basedIntegerPattern;  // capture 1 base, capture 2 digits

// Signatures of the archive container: the leading magic and the tag of its
// optional metadata block, both without terminator.
extern const QByteArray archiveMagic;
extern const QByteArray archiveMetaTag;
