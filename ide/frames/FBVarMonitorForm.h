#pragma once

#include "Framebase.h"

#include <plcmodel/PLC_Var.h>

#include <QByteArray>
#include <QStringList>

#include <vector>

// The monitor frame of one function-block instance or call of a PLC. Its
// content is not stored with the project.
class FBVarMonitorForm : public Framebase
{
    Q_OBJECT
public:
    FBVarMonitorForm(const QString &name, PLC *plc, QWidget *parent = nullptr);
    ~FBVarMonitorForm() override;

    // The FB value write record: the call path's ids, then each variable's id, length and value.
    static QByteArray fbValueWriteRecord(const std::vector<quint16> &ids, const std::vector<PLC_VAR_PTR> &vars);
    // The base name of an operand: the text up to its first ".", then "[", then "^".
    static QString baseNameOf(const QString &operand);
    // The member path of an operand inside its base variable; an index on the base
    // becomes the element name "ARRAY<n>": "Arr[3].x" gives ARRAY3, x.
    static QStringList memberPathOf(const QString &operand);
    // Where a step out of an instance called along these callers (" > " between
    // them) goes: false for none; else the last caller and the text before it.
    static bool stepOutCaller(const QString &callers, QString *outer, QString *caller);
};
