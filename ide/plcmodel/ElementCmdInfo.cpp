/*
 * Builds a cell's display line; a comparison mnemonic gives way to its symbol.
 */
#include "ElementCmdInfo.h"

#include "ComparisonMnemonics.h"

QString ElementCmdInfo::displayText() const
{
    const QString head = isComparisonMnemonic(mnemonic) ? comparisonSymbol(mnemonic) : mnemonic;
    return (head + QLatin1Char(' ') + operands.join(QLatin1Char(' '))).simplified();
}
