/*
 * Builds a list of couplers, each with an XML block whose sub-module elements and parameter bytes
 * come from the same loop, so both follow slot order.
 */
#pragma once

// Couplers as the device tool's host hands them over: TR-EC16 couplers of 32 sub-modules each, every one
// with its parameter bytes.
#include <dunmeretool/ToolParameter.h>

#include <QByteArray>
#include <QList>
#include <QString>

inline QList<ModuleParameter> hostCouplers(int count = 64)
{
    // Both arrays are indexed by s % 4, so their entries must stay paired; each byte string ends
    // in a space to keep joined entries apart.
    const char *types[] = {"TR-16DI", "TR-16DO", "TR-4AI", "TR-4AO"};
    const char *bytes[] = {"02 ", "01 ", "00 01 02 03 08 ", "03 02 01 00 "};
    QList<ModuleParameter> list;
    for (int c = 0; c < count; ++c) {
        QByteArray block = "<ZuDevaZevo><module name=\"TR-EC16\" ip=\"10.0." + QByteArray::number(c / 250) + "."
            + QByteArray::number(c % 250 + 1) + "\" inlen=\"4\" outlen=\"4\">";
        QByteArray data = "00 c8 01 ";
        // Eight rounds of the four types add 8 * (1 + 1 + 5 + 4) = 88 bytes to the three above, 91
        // in all.
        for (int s = 0; s < 32; ++s) {
            block += "<submodule name=\"" + QByteArray(types[s % 4]) + "\" slot=\"" + QByteArray::number(s + 1) + "\"/>";
            data += bytes[s % 4];
        }
        block += "<Parameters data=\"" + data + "\"/></module></ZuDevaZevo>";
        list.append({QStringLiteral("TR-EC16"), QString::number(c), QStringLiteral("10.0.0.%1").arg(c + 1), block});
    }
    return list;
}
