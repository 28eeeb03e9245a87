#pragma once

#include <tavrel/model/HmiModel.h>

// One register area of a schema built in a test.
inline HmiAddressArea testArea(const char *prefix, const char *kind, int minAddr, int maxAddr, bool bits,
                               int radix = 10, int bitWidth = 16, const QStringList &types = {})
{
    HmiAddressArea a;
    a.prefix = QString::fromLatin1(prefix);
    a.kind = QString::fromLatin1(kind);
    a.minAddr = minAddr;
    a.maxAddr = maxAddr;
    a.bitAddressing = bits;
    a.radix = radix;
    a.bitWidth = bitWidth;
    a.dataTypes = types;
    return a;
}

// A word area D 0..7999 with 16 bits per word and a bit area M: a small PLC.
inline HmiAddressSchema testDeviceSchema()
{
    HmiAddressSchema s;
    s.areas = {testArea("D", "word", 0, 7999, true), testArea("M", "bit", 0, -1, false)};
    return s;
}
