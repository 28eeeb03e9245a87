#pragma once

#include <QString>
#include <QStringList>

// The tool paths of the assistant and the project alike: pure functions of texts.
namespace AgentV2Util {

// ---- Tool paths: "PLC_0/FB/Motor", "GLOBAL/UserStructForm/Point", "HMI_1/screens/Home" ----
// A path with a "." or ".." segment names nothing: every predicate below is
// false for it, the name functions give nothing and samePath matches nothing.

// An HMI path of the AI tools split into its parts. Section kinds: 1 the root,
// 2 "index", 3/4 "screens" (with an id), 5/6 "templates", 7/8 "dialogs",
// 9 to 20 "alarms" ... "locales", 21/22 "resources" (with a file name);
// 0 not an HMI path.
struct HmiPathInfo
{
    QString root;
    QString item;      // screen, template or dialog id
    QString resource;  // resource file name
    int kind = 0;
    int rootForm = 0;  // 1 PLC name and "HMI", 2 stand-alone device
    bool isEmpty() const { return kind == 0; }
};

QString hmiSectionName(int kind);
bool isValidHmiResourceName(const QString &fileName);
HmiPathInfo parseHmiPath(const QString &path);
// The kind of the segments after the HMI root; the id of a screen, template or dialog to itemId.
int hmiPathKindOfSegments(const QStringList &segments, QString *itemId = nullptr);

// Trimmed, "\" as "/", no "//", no trailing "/"; a leading "/" stays.
QString normalizeToolPath(const QString &path);
bool hasDotSegment(const QString &path);
QString lastPathSegment(const QString &path);
QString plcRootOfPath(const QString &path);
// The single segment after the marker; empty when none or when more segments follow.
QString segmentAfterMarker(const QString &path, const QString &marker);
QString userTypeNameOfPath(const QString &path);
QString userVariableTableOfPath(const QString &path);

bool isFbOrFcPath(const QString &path);
bool isPouPath(const QString &path);
// "Interrupt Config" and the stored spelling "Interrupt Conig".
bool isInterruptConfigPath(const QString &path);
bool isInterruptShadowPath(const QString &path);
bool isInterruptPath(const QString &path);
bool isHardwareConfigPath(const QString &path);
bool isModbusConfigPath(const QString &path);
bool isEipMasterPath(const QString &path);
bool isUserTypeContainerPath(const QString &path);
bool isUserTypeItemPath(const QString &path);
bool isUserTypePath(const QString &path);
bool isUserVariablePath(const QString &path);
bool isHmiPath(const QString &path);
bool isHmiDocumentPath(const QString &path);
// An HMI's tag table ("PLC_0/HMI/tags", "HMI_0/tags").
bool isHmiTagsPath(const QString &path);

bool equalsTrimmedNoCase(const QString &a, const QString &b);
// A bare name matches any path ending in it; program blocks match across PLCs and folders.
bool samePath(const QString &a, const QString &b);
bool pathListContains(const QStringList &paths, const QString &path);

} // namespace AgentV2Util
