#pragma once

#include <QString>

// The symbol drawn inside a comparison contact (LD= gives "=", ANDD> "D>").
QString comparisonSymbol(const QString &mnemonic);
bool isComparisonMnemonic(const QString &mnemonic);
