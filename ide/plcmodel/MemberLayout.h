/*
 * Declares how the members of a structure are placed: memberLayout turns a list of member types
 * into offsets and a total, and it takes the same optional rules as arrayBitSize.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

class PLC_DataType;
struct PLC_TypeMember;

// How members are placed inside a STRUCT; every caller uses the defaults.
struct MemberLayoutRules
{
    qint32 memberAlignment = 16;
    bool byteAlignSmallMembers = false;
    qint32 totalAlignment = 16;
};

struct MemberLayout
{
    // Offsets and total are 64-bit, so they can pass the 32-bit range.
    QList<qint64> offsets;
    qint64 totalBits = 0;
};

qint64 alignUp(qint64 value, qint64 alignment);
MemberLayout memberLayout(const QList<PLC_DataType> &memberTypes, bool packBools,
                          const MemberLayoutRules &rules = MemberLayoutRules());
qint64 arrayBitSize(const QList<PLC_TypeMember> &elements, bool packBools,
                    const MemberLayoutRules &rules = MemberLayoutRules());
QList<QPair<QString, PLC_DataType>> namedMembers(const PLC_DataType &type);
