#pragma once

#include "QuillonExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class PLC;

// The code word decoder: reads PLC code words (low byte first) from their
// start and writes one IL line per instruction, in the IL forms the assembler
// reads back to the same words. The constructor does the whole work. An
// unsupported word ends decoding with a message; the lines decoded before it
// stay in the list.
class QUILLON_EXPORT Quillon
{
public:
    Quillon(PLC *plc, QByteArray code, QStringList &out);
    Quillon(const Quillon &) = default;
    Quillon(Quillon &&) = default;
    Quillon &operator=(const Quillon &) = default;
    Quillon &operator=(Quillon &&) = default;

    // Empty when the code decoded to its end or to END.
    QString errorText() const { return m_error; }
    // The title a message box of the error shows; empty when there is none.
    QString errorTitle() const { return m_errorTitle; }

private:
    bool decodeNext(QStringList &out);
    QString operand();
    QString fixedInstruction(int w, bool *handled);
    QString FNC_AppInstruct(int w);
    QString FB(int opcode);
    QString _FBC(int count);
    QString Get_bit_data(int address) const;
    QString decodeVZOperand(int w0, int w1) const;

    bool take(int *w);
    int peek(int ahead = 0) const;
    int remaining() const { return int(m_end - cursor); }
    void unsupported(int w);
    void truncated();

    const uchar *cursor = nullptr;
    PLC *plc = nullptr;
    const uchar *m_end = nullptr;
    QString m_error;
    QString m_errorTitle;
};
