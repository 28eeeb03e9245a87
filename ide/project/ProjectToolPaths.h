#pragma once

#include <agent/base/ToolPaths.h>
#include <agent/base/PluginFramePaths.h>
#include <frames/AiFrameAccess.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

class Framebase;
class QObject;
class ProjectMag;

// The virtual paths through which the AI assistant's tools reach the project:
// a root (a PLC name, "GLOBAL" or a stand-alone HMI device) and segments
// separated by "/". Paths compare without regard to letter case.

// Trimmed, "\" as "/", no "//", no trailing "/"; a last segment "Interrupt
// Config" in any case becomes the stored name "Interrupt Conig".
QString normalizeProjectPath(const QString &path);
bool sameProjectPath(const QString &a, const QString &b);
// A path that could leave the project where it becomes a file path: a "." or
// ".." segment, or a path that starts at a root ("/..." or a drive).
bool isUnsafeToolPath(const QString &path);
// "fc", "fb", "irq", "sub", "hardware", "hmi", "main", "irq_shadow", "typedef",
// "user_var" or "unknown"; the first rule that applies wins.
QString toolPathKind(const QString &path, const QString &hint);
// "fb", "fc", "sub", "irq" or empty for the first manager segment of the folder.
QString moduleKindOfFolder(const QString &folder, QString *root = nullptr);
bool isInterruptConfigPath(const QString &path);
bool isIrqShadowPath(const QString &path);
bool splitUserVarPath(const QString &path, QString *plcName, QString *tabName);
bool splitUserTypePath(const ProjectMag &project, const QString &path, Framebase **form, QString *typeName);

// Where a tool path leads: the frame holding the content, the kind of
// content and the item inside the frame.
struct ToolPathTarget
{
    Framebase *frame = nullptr;  // not owned
    QString path;
    QString kind;
    bool fresh = true;
    QString subTarget;  // type name, user variable tab, HMI section
    // Kept for the tools that use the resolution; reset here.
    QString note;
    bool noteFlag = false;
    QStringList notes;
    bool readOnly = false;

    void reset(const QString &resolvedPath);
};

struct HmiTargetResult
{
    Framebase *frame = nullptr;
    QString errorCode;
    QString message;
    QString hint;
    bool handled = false;
};

HmiTargetResult resolveHmiTarget(const ProjectMag *project, const AgentV2Util::HmiPathInfo &info);
QString hmiCanonicalPath(const AgentV2Util::HmiPathInfo &info);
QString classifyProgramFrame(Framebase *frame, ToolPathTarget &target);
QString matchUserTypePath(const QString &path, Framebase *form, ToolPathTarget &target);
QString matchUserVarPath(const QString &path, Framebase *frame, ToolPathTarget &target);

// Whether the frame is of the named class or derives from it; the class
// name is compared without its namespace, since frame classes of other
// parts of the IDE are known here by name only.
bool isFrameOfClass(const QObject *frame, const char *className);

// A creation the AI assistant asks for by path.
struct AiCreateRequest
{
    QString path;
    QString comment;
    QString srcPath;  // the global interrupt program of an interrupt shadow
    QString content;  // compact JSON text or plain text
};

struct AiCreateResult
{
    bool ok = false;
    bool created = false;
    bool existed = false;
    bool contentWritten = false;
    QString path;
    QJsonObject data;
    QString error;
    QString message;
    QString hint;
    QJsonObject suggestedCall;

    // The result as the tools hand it to the language model.
    QJsonObject toJson() const;
};

bool rejectNonAsciiName(AiCreateResult &result, const QString &name, const QString &path);
bool rejectStandardLibraryName(AiCreateResult &result, const QString &name, bool functionBlock, const QString &path);
void reportCannotInferKind(AiCreateResult &result, const QString &path, const QString &root);
QJsonObject globSuggestion(const QString &path);

// A block that may call a function block or function.
struct CallSiteCandidate
{
    QString path;
    QString kind;  // "main", "fb" or "fc"
};

