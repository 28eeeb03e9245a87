#pragma once

#include "PLC_DataType.h"

#include <QList>
#include <QStringList>

#include <list>

// Lists of types for pickers, operand filters and builds, over the type table.
std::list<PLC_DataType> knownTypeList(const QStringList &excludedTexts);
void restrictTypesToOperand(const QString &operand, std::list<PLC_DataType> &types);
void allowedTypesForOperand(const QString &operand, QList<PLC_DataType> &specialTypes, QList<qint32> &kinds);
// The type a device operand holds by itself: BOOL for a bit, BYTE for a B register, INT for a word
// register, the system timer or counter type for T and C; invalid for anything else.
PLC_DataType operandOwnType(const QString &operand);
bool isKnownElementType(const PLC_DataType &type);
void collectUsedTypes(const PLC_DataType &type, QList<PLC_DataType> &types);
void collectUserTypeNames(const QList<PLC_DataType> &types, QStringList &structureNames, QStringList &enumNames);
QString defaultValueText(const PLC_DataType &type);
