/*
 * Looks mnemonics up in the vocabulary's comparison table, upper-casing them so that case does not
 * matter.
 */
#include "ComparisonMnemonics.h"

#include "PlcVocabulary.h"

QString comparisonSymbol(const QString &mnemonic)
{
    return PlcVocabulary::comparisonSymbols().value(mnemonic.toUpper());
}

bool isComparisonMnemonic(const QString &mnemonic)
{
    return PlcVocabulary::comparisonSymbols().contains(mnemonic.toUpper());
}
