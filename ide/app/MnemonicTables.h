#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Views of the PLC model's vocabulary under the names the editors use.

// Mnemonics that open a new contact block when a network is laid out from a
// flat cell sequence. Membership is an exact, case-sensitive comparison.
extern const QStringList &ldContactStartMnemonics;

// Every comparison contact mnemonic (LD, AND and OR families, plain, D and F
// forms) mapped to the symbol drawn inside the contact.
extern const QMap<QString, QString> &comparisonMnemonicSymbols;
