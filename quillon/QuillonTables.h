#pragma once

#include <plcmodel/PLC_DataType.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>

// The fixed vocabulary that the translators of the library share, as views of
// the PLC model's vocabulary where the model holds it. Every table is built
// while the library loads and only read afterwards.

// Comparison mnemonic ("LD=", "ANDD<>" ...) to its relational operator.
const std::map<QString, QString> &comparisonOperatorTable();
// The instructions that open a new block of a rung.
const QStringList &loadMnemonicList();
// Kind code to the bit size of a value of that kind; absent kinds have 0.
const std::map<int, int> &typeBitSizeTable();
// Built-in types by catalogue index (not contiguous: no 22, then 256 and 4096).
const std::map<int, PLC_DataType> &builtinTypeCatalogue();
// The type of the first catalogue entry of that kind, else the invalid type.
const PLC_DataType &builtinTypeByKind(int kind);
// Index register name ("V0" ... "Z7") to the two words of its data register.
const std::map<QString, std::pair<int, int>> &vRegisterCodeMap();
const std::map<QString, std::pair<int, int>> &zRegisterCodeMap();

const QRegularExpression &vIndexedPattern();
const QRegularExpression &zIndexedPattern();
const QRegularExpression &radixLiteralPattern();
const QRegularExpression &fbVariablePattern();
