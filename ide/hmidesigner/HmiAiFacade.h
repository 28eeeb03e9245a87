#pragma once

#include <frames/AiFrameRecords.h>
#include <tavrel/store/HmiFinding.h>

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

// Findings of the project's checks as the assistant reads them: the element the finding names, and of a
// script's "SCR-nnn text at line:col" (with an optional location in front) its message and position. A
// finding that names no element takes a script location's last part (a task's id).
AiFrameDiagnostic hmiLintItemFromDiagnostic(const HmiFinding &finding);
AiFrameLintResult hmiLintResultFromDiagnostics(const QVector<HmiFinding> &findings);
// One object per distinct text, in first-seen order.
QJsonArray hmiDiagnosticsArray(const QVector<HmiFinding> &findings);

// The named parts of the project content and the keys each owns.
QStringList hmiContentPartKeys(const QString &part);
QJsonObject hmiFilterPartKeys(const QJsonObject &document, const QStringList &keys, QStringList *dropped);
QString hmiContentWriteHint(const HmiManagerFrame *frame);
QString hmiLocalesWriteHint(const HmiManagerFrame *frame);
