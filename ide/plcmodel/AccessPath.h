#pragma once

#include "PLC_DataType.h"

#include <QString>
#include <QStringList>

// One step of an access path (members, indexes, up to and including a "^"):
// the bit offset as a number or an expression text, and the type reached.
struct AccessStep
{
    QString offset;
    PLC_DataType type;
    bool ok = false;
    bool dereferenced = false;
    QString rest;
};

AccessStep resolveAccessStep(const PLC_DataType &type, const QString &path, QStringList *messages);
bool resolveAccessPathType(const QString &path, PLC_DataType &type, QStringList *messages);
bool applyOperandOffset(const QString &base, const AccessStep &step, QString &operand);
