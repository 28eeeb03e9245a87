#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class PLC_Project;
class Var_formForm;

// The EtherNet/IP master's element variables as rows of a user variable tab, and that tab's snapshot and restore
// around a transaction of the plug-in frame.

struct UserVarBindResult
{
    bool ok = false;
    QString errorCode;
    QString errorMessage;
    QString tab;
    QJsonObject entry;
    QJsonArray manifest;
};

struct UserVarTabSnapshot
{
    bool valid = false;
    bool tabExisted = false;
    bool locked = false;
    QString tab;
    QJsonArray rows;
};

// Rows {name, type, at, comment} for the I/O mapping rows and device-state bits of an EtherNet/IP read document.
QJsonArray eipElementVarRows(const QString &document);
QString iecTypeForBitWidth(const QString &plcType, int bitWidth);
// A variable name made of the text: letters, digits and single "_", never empty, never starting with a digit.
QString eipVarIdentifier(const QString &text);
// "%mw100", "MW100..MW103" and "M10:BOOL" all give the plain operand.
QString normalizeVarAddress(const QString &text);

// The rows become the tab's content (replace) or go before its other rows; comments and initial values of rows of
// the same name stay unless a row gives its own comment.
UserVarBindResult bindUserVarTab(PLC_Project *plc, const QString &tabName, const QJsonArray &rows, bool replace);
UserVarTabSnapshot snapshotUserVarTab(PLC_Project *plc, const QString &tabName);
UserVarBindResult restoreUserVarTab(PLC_Project *plc, const UserVarTabSnapshot &snapshot);
Var_formForm *findUserVarForm(PLC_Project *plc);
void addUserVarBindReport(QJsonObject &report, const UserVarBindResult &result);
QJsonArray userVarRowNames(const QJsonArray &rows);
QJsonArray userVarManifestOf(const QJsonObject &entry);
