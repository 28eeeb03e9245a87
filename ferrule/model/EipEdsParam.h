#pragma once

#include <QString>
#include <QVector>

// One parameter of an EDS [Params] entry; also the RPI, size, format and
// configuration-size references of a connection template and the assemblies of
// a connection, whose Name, DataType and DataSizeRaw then list one entry per member.
struct EipEdsParam
{
    QString Reserved;
    QString LinkPathSize;
    QString LinkPath;
    QString Descriptor;
    QString DataSizeRaw;
    QString Name;
    QString Units;
    QString HelpString;
    int SizeBytes = 0;
    QString DefaultValue;
    QString DataType;
    QString MinValue;
    QString MaxValue;
    QString ScalingMultiplier;
    QString ScalingDivider;
    QString ScalingBase;
    QString ScalingOffset;
    QString MultiplierLink;
    QString DivisorLink;
    QString BaseLink;
    QString OffsetLink;
    QString DecimalPlaces;

    // The value a size or configuration reference stands for; 0 without a parameter.
    static int effectiveValue(const EipEdsParam *p);
    // Size in bits of one assembly member; 0 when there is none.
    int memberBits(int index) const;
    // The sizes of all members at once, one per part of DataSizeRaw.
    QVector<int> allMemberBits() const;
};

// An unsigned number in C notation: "0x" hexadecimal, a leading 0 octal, else decimal.
bool eipParseCNumber(const QString &text, quint64 *value);
