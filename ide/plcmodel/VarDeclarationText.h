#pragma once

#include "PLC_Var.h"

#include <QList>
#include <QString>

#include <vector>

// A declaration that is no PLC_Var: a function block instance, whose type
// text names no type of the type table.
struct ExtraVarEntry
{
    QString comment;
    QString typeText;
    QString name;
};

using USER_FUNC_VAR_PTR = PLC_VAR_PTR;

QString buildVarDeclarationText(const std::vector<PLC_VAR_PTR> &variables, const QList<ExtraVarEntry> &extra);
// The declaration text of a block that declares nothing, as its text page starts.
QString emptyPouDeclarationText();
void appendVarSection(QString &text, const QString &keyword, const std::vector<PLC_VAR_PTR> &variables);
bool checkDirectAddressUse(const QString &text, QString *error, bool checkAt);
bool isDirectPlcAddress(const QString &text);
