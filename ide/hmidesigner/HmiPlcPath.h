#pragma once

#include <QList>
#include <QString>

class PLC_Project;
class PLC_Var;

// What an HMI tag needs of one PLC path: the variable's declared name with
// the selectors as typed, the tag type, the device address and a comment,
// or the reason the path cannot be bound.
struct HmiPlcPathInfo
{
    QString path;
    QString tagType;
    QString address;
    QString description;
    bool resolved = false;
    bool aggregate = false;
    QString error;
};

// PLC paths into the variable table of a PLC project: a variable name,
// optionally followed by member and constant element selectors that pick
// one scalar of a structure or an array.
namespace HmiPlcPath {
bool resolve(const PLC_Project *plc, const QString &path, HmiPlcPathInfo *info);
// Every bindable scalar of the table, structures and arrays expanded, at
// most limit entries (4096 below 1).
QList<HmiPlcPathInfo> collectVariables(const PLC_Project *plc, int limit);
// The same for the members and elements of structures and arrays only: the
// limit is not used up by plain variables.
QList<HmiPlcPathInfo> collectMemberPaths(const PLC_Project *plc, int limit);
bool hasMemberAccess(const QString &path);
QString rootName(const QString &path);
const PLC_Var *findVariable(const PLC_Project *plc, const QString &name);
bool isSystemName(const QString &name);
bool isAggregateVariable(const PLC_Var *variable);
} // namespace HmiPlcPath

QString hmiPlcTypeToTagType(int kind);
