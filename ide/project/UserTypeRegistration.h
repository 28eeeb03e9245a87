#pragma once

#include <plcmodel/PLC_DataType.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// One row of a type tab.
struct TypeMemberRow
{
    QString name;
    QString typeText;
    QString comment;
    QString initialValue;  // for enumerations: the member's value
    bool valid = true;
    PLC_DataType resolvedType = PLC_DataType::invalid();
};

// One type name with the row list of every tab that carries it.
struct TypeDefinitionEntry
{
    QString name;
    bool enumeration = false;
    QList<QList<TypeMemberRow>> rowLists;
};

using TypeDefinitionMap = std::map<QString, TypeDefinitionEntry>;

// Registers what it can, in dependency order by repeated passes; the
// candidates left in the list failed.
void registerUserTypes(std::vector<TypeDefinitionEntry *> &candidates);
// The whole rebuild of the user part of the type table from the entries;
// the result names the types whose tabs turn red.
QStringList registerTypeDefinitions(TypeDefinitionMap &entries);
// A decimal value, or "H"/"h" followed by hexadecimal digits.
bool parseEnumValue(const QString &text, qint32 &value);
