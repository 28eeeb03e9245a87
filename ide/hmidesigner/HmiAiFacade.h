#pragma once

#include <frames/AiFrameRecords.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

class HmiManagerFrame;

// A path below the HMI root that names the resources folder or one resource file.
struct HmiResourcePath
{
    bool valid = false;
    bool isFolder = false;
    QString relPath;  // "resources" or "resources/<file>", the prefix in lower case
    QString fileName;
};
HmiResourcePath hmiParseResourcePath(const QString &path);

// Diagnostic texts of the project's checks as the assistant reads them:
// "SCR-nnn text at line:col" with an optional location in front.
AiFrameDiagnostic hmiLintItemFromDiagnostic(const QString &text);
AiFrameLintResult hmiLintResultFromDiagnostics(const QStringList &texts);
// One object per distinct text, in first-seen order.
QJsonArray hmiDiagnosticsArray(const QStringList &texts);

// The named parts of the project content and the keys each owns.
QStringList hmiContentPartKeys(const QString &part);
QJsonObject hmiFilterPartKeys(const QJsonObject &document, const QStringList &keys, QStringList *dropped);
// The value itself when it is an array, its key member when that is one; else empty and !ok.
QJsonArray hmiCollectionArray(const QJsonValue &value, const QString &key, bool *ok);
// Lower-case ids of the users array entries that bring a credential of their own.
QSet<QString> hmiUsersWithExplicitCredential(const QJsonValue &value);
QString hmiContentWriteHint(const HmiManagerFrame *frame);
QString hmiLocalesWriteHint(const HmiManagerFrame *frame);
