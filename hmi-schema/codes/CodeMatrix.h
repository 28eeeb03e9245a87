#pragma once

#include <QByteArray>
#include <QString>

namespace Hmi {

// Dark and light modules, row by row from the top; a non-zero byte is dark.
struct CodeMatrix
{
    int width = 0;
    int height = 0;
    QByteArray modules;

    bool at(int x, int y) const;
};

// Code 128, code set B, of the printable ASCII bytes of the text's UTF-8
// form ("HMI" when none remain), with four light modules on either side.
CodeMatrix encodeCode128(const QString &text);

// QR Code, byte mode, level M, mask 0, versions 1 to 6, of at most the first
// 106 bytes of the text's UTF-8 form, cut at a whole character.
CodeMatrix encodeQr(const QString &text);

} // namespace Hmi
