/*
 * Defines shared patterns and archive signatures. They are set up during static initialisation, so
 * static initialisers in other source files must not rely on them.
 */
#include "SharedPatterns.h"

#include <plcmodel/PlcVocabulary.h>

const QRegularExpression &vIndexPattern = PlcVocabulary::vIndexPattern();
const QRegularExpression &zIndexPattern = PlcVocabulary::zIndexPattern();
const QRegularExpression &varIdOperandPattern = PlcVocabulary::varIdOperandPattern();
const QRegularExpression &basedIntegerPattern = PlcVocabulary::basedIntegerPattern();

const QByteArray archiveMagic = QByteArrayLiteral("REVERIVAR1");
const QByteArray archiveMetaTag = QByteArrayLiteral("META");
