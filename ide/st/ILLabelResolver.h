#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class PLC;

// Turns the jump labels of the ST compiler's IL into what the assembler reads: a label line
// "name:" disappears, and the label of a JMP or JMPN line becomes the signed number of code
// words from the end of that jump to the label's place. The places are measured by one
// assembly of the text with the labels marked, so they follow the assembler's own encoding.
class ILLabelResolver
{
    Q_DECLARE_TR_FUNCTIONS(ILLabelResolver)

public:
    // False, with the reason in *error, when a jump names a label that is not placed, a label
    // is placed twice, a distance does not fit the jump, or the text does not assemble. When
    // code is given it receives the code words of the resolved text, as its assembly would give
    // them: the measuring assembly's words with the distances put into the jumps, which spares
    // the caller a second assembly.
    [[nodiscard]] static bool resolve(PLC *plc, const QString &il, QString *resolved, QString *error,
                                      QByteArray *code = nullptr);
};
