/*
 * Binds two global references to what PlcVocabulary returns, during static initialisation.
 */
#include "MnemonicTables.h"

#include <plcmodel/PlcVocabulary.h>

const QStringList &ldContactStartMnemonics = PlcVocabulary::contactStartMnemonics();
const QMap<QString, QString> &comparisonMnemonicSymbols = PlcVocabulary::comparisonSymbols();
