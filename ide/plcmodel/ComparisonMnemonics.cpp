#include "ComparisonMnemonics.h"

#include <app/MnemonicTables.h>

QString comparisonSymbol(const QString &mnemonic)
{
    return comparisonMnemonicSymbols.value(mnemonic.toUpper());
}

bool isComparisonMnemonic(const QString &mnemonic)
{
    return comparisonMnemonicSymbols.contains(mnemonic.toUpper());
}
