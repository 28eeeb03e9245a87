#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

class ToolContext;

namespace AgentV2Util {
struct HmiPathInfo;
}

// A compact picture of the HMI the assistant wrote in a turn or a plan step,
// for the HMI semantic audit: which HMI paths were written, widened to the
// sections a reviewer needs (scripts, tags, locales, index, navigation,
// runtime and the screens the index lists), and a reduced copy of each as the
// project now holds it, or as the write calls sent it when nothing can be read.
// The users and connections sections are never digested.
namespace AgentV2 {

QString hmiChangeSummary(const QJsonArray &records);
QStringList hmiWrittenPaths(const QJsonArray &records);
bool hasDigestibleHmiWrites(const QJsonArray &records);
bool isDigestibleHmiPath(const QString &path);

// The path of that section of the path's HMI, in the path's form; empty for no HMI path.
QString hmiSectionPathFor(const QString &path, int kind);
QString hmiScreensFolder(const QString &root, int form);
QString hmiTemplatesFolder(const QString &root, int form);
QString hmiDialogsFolder(const QString &root, int form);
// One path of that section per HMI of the list, appended in the order the HMIs appear.
void addHmiSectionPaths(QStringList &paths, int kind);
// Index, nav and runtime of each HMI, then (with a tool context) at most 24 screens its index lists.
void expandHmiAuditPaths(QStringList &paths, const ToolContext *toolContext);
void addIndexedScreenPaths(const QJsonObject &index, const AgentV2Util::HmiPathInfo &info, QSet<QString> &known,
                           QStringList &added);
// The written paths widened as the audit needs them, with the turn's changed HMI paths.
QStringList hmiAuditPaths(const QJsonArray &records, const ToolContext *toolContext);

QJsonObject buildHmiDigestFromProject(const ToolContext *toolContext, const QStringList &paths, QStringList *bindable);
QJsonObject buildHmiDigestFromTraces(const QJsonArray &records, QStringList *bindable);
void addHmiPathDigest(QJsonObject &digest, QStringList *bindable, const QString &path, const QString &text);
// The content of an AI read; its catalogue's "bindable_vars" join the list.
QJsonObject unwrapAiReadContent(const QJsonObject &read, QStringList *bindable);
QString writtenContentOfCall(const QString &toolName, const QString &argumentsText, const QString &resultText);

QJsonObject hmiSectionDigest(int kind, const QJsonObject &content);
QJsonObject hmiScreenDigest(const QJsonObject &content);
QJsonObject hmiElementDigest(const QJsonObject &element);
QJsonObject hmiPropsDigest(const QJsonObject &element);
QJsonArray hmiSceneDriversDigest(const QJsonValue &drivers);
QJsonArray hmiScreenScriptRefs(const QJsonValue &scripts);
QJsonObject hmiListDigest(const QJsonObject &content, const QString &key, const QStringList &fields);
QJsonObject hmiTagsDigest(const QJsonObject &content);
QJsonObject hmiScriptsDigest(const QJsonObject &content);
QJsonObject hmiTasksDigest(const QJsonObject &content);
QJsonObject hmiLocalesDigest(const QJsonObject &content);

} // namespace AgentV2
