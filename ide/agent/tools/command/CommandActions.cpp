/*
 * Answers three actions with compact JSON: a capped listing of module paths, and a lock switch
 * each for user types and for variable tabs. The two switches share one class; a table of texts
 * gives each its name and wording, and a callable carries the request to the frame through an
 * access interface that the frame must implement. A lock request is checked from project to path
 * to lock value to frame, and the first check that fails decides the error. Whether a running PLC
 * forbids the lock is not tested here; isLockAction tells the dispatcher which names need that
 * test.
 */
#include "CommandAction.h"

#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolUtil.h>

#include <agent/base/PluginFramePaths.h>
#include <frames/AiFrameAccess.h>
#include <frames/Framebase.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>

#include <QCoreApplication>
#include <QJsonArray>

#include <cmath>
#include <functional>

namespace {

// The context has to stay equal to the one in the QT_TRANSLATE_NOOP entries below, or the lock
// texts would not find their translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("CommandActions", text);
}

constexpr int kModuleCap = 40;

QString failure(const QString &code, const QString &message)
{
    return compactJson(QJsonObject{{QStringLiteral("ok"), false},
                                   {QStringLiteral("error"), code},
                                   {QStringLiteral("message"), message}});
}

class ListModulesCommandAction : public CommandAction
{
public:
    QString name() const override { return QStringLiteral("list_modules"); }
    QString execute(ToolContext *context, const QJsonObject &arguments) override
    {
        const ProjectMag *project = ToolUtil::projectMag(context);
        if (!project)
            return compactJson(
                QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no_project_opened")}});
        // A missing or non-text path becomes empty and filters nothing. The prefix is converted
        // first because it is compared with the paths as allToolPaths() spells them; the answer
        // shows them through canonicalPluginFramePath instead.
        const QString prefix = toPluginFrameFullPath(arguments.value(QStringLiteral("path")).toString().trimmed());
        QJsonArray modules;
        for (const QString &path : project->allToolPaths()) {
            // Counts accepted entries, not visited paths, so a filter can still reach modules far
            // down the project's list.
            if (modules.size() >= kModuleCap)
                break;
            // A case-sensitive text prefix, not a match by segment: "PLC_1" admits "PLC_1/Main"
            // and also "PLC_10/Main".
            if (!prefix.isEmpty() && !path.startsWith(prefix))
                continue;
            modules.append(QJsonObject{{QStringLiteral("module"), canonicalPluginFramePath(path)},
                                       {QStringLiteral("note"), tr("Open VarMonitor during simulation to see live values.")}});
        }
        return compactJson(QJsonObject{
            {QStringLiteral("ok"), true},
            {QStringLiteral("action"), name()},
            {QStringLiteral("modules"), modules},
            {QStringLiteral("hint"),
             tr("Ask the user to start simulation or go online via chat buttons, then open VarMonitor in the IDE.")}});
    }
};

// What differs between the type lock and the variable tab lock.
struct LockTexts
{
    // Pointers to string literals, so a copied table stays valid. action and invalidCode go out as
    // they stand; the other texts are translated when the answer is built, and notFound needs its
    // %1 for the path.
    const char *action;
    const char *missingPath;
    const char *missingLocked;
    const char *notFound;
    const char *invalidCode;
    const char *invalidPath;
    const char *lockedText;
    const char *unlockedText;
};

using LockOperation = std::function<bool(Framebase *frame, const QString &item, bool locked, QString *code,
                                         QString *message, bool *supported)>;

// A JSON boolean as given; a string "1", "true" or "yes"; a whole non-zero number. Null, arrays and objects are refused.
bool readLocked(const QJsonValue &value, bool *locked)
{
    if (value.isBool()) {
        *locked = value.toBool();
    } else if (value.isString()) {
        // Text outside the three words is not refused but means unlock: " TRUE " gives true, "0"
        // and "off" give false.
        const QString text = value.toString().trimmed().toLower();
        *locked = text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
    } else if (value.isDouble()) {
        // 2 and -1 lock, 0 and 0.5 unlock; a fraction fails the trunc test.
        const double number = value.toDouble();
        *locked = std::trunc(number) == number && number != 0;
    } else {
        return false;
    }
    return true;
}

class LockCommandAction : public CommandAction
{
public:
    LockCommandAction(const LockTexts &texts, LockOperation operation) : m_texts(texts), m_operation(std::move(operation)) {}
    QString name() const override { return QLatin1String(m_texts.action); }
    QString execute(ToolContext *context, const QJsonObject &arguments) override
    {
        const ProjectMag *project = ToolUtil::projectMag(context);
        if (!project)
            return failure(QStringLiteral("no_project_opened"), tr("No project is open"));
        const QString path = arguments.value(QStringLiteral("path")).toString().trimmed();
        if (path.isEmpty())
            return failure(QStringLiteral("missing_path"), tr(m_texts.missingPath));
        // Tested apart from the value so that an absent key answers missing_locked, while an
        // explicit null gets as far as readLocked and answers invalid_locked.
        if (!arguments.contains(QStringLiteral("locked")))
            return failure(QStringLiteral("missing_locked"), tr(m_texts.missingLocked));
        bool locked = false;
        if (!readLocked(arguments.value(QStringLiteral("locked")), &locked))
            return failure(QStringLiteral("invalid_locked"), tr("locked must be a boolean"));
        ToolPathTarget target;
        const QString error = project->resolveToolPath(path, target);
        // A resolved path without a frame counts as not found too; the resolver's own error text
        // wins over the table's when there is one.
        if (!error.isEmpty() || !target.frame)
            return failure(QStringLiteral("path_not_found"), error.isEmpty() ? tr(m_texts.notFound).arg(path) : error);
        const QString item = target.subTarget.trimmed();
        QString code;
        QString message;
        bool supported = true;
        // An empty item stops the && before the operation runs, so nothing is changed for a path
        // without a sub-target.
        const bool done = !item.isEmpty() && m_operation(target.frame, item, locked, &code, &message, &supported);
        // Comes before the test of done: for an unsupported frame the operation leaves code and
        // message empty, and failure() would answer without a reason.
        if (item.isEmpty() || !supported)
            return failure(QLatin1String(m_texts.invalidCode), tr(m_texts.invalidPath));
        if (!done)
            return failure(code, message);
        return compactJson(QJsonObject{{QStringLiteral("ok"), true},
                                       {QStringLiteral("action"), name()},
                                       {QStringLiteral("path"), path},
                                       {QStringLiteral("locked"), locked},
                                       {QStringLiteral("message"), tr(locked ? m_texts.lockedText : m_texts.unlockedText)}});
    }

private:
    LockTexts m_texts;
    LockOperation m_operation;
};

// Wraps a call on one access interface as a LockOperation. For a frame that does not implement
// Access, supported becomes false and the call is skipped, which the action reports as a wrong
// path rather than a failed lock.
template <typename Access, typename Call>
LockOperation lockThrough(Call call)
{
    // call is captured by value because the returned function outlives this one and is kept in the
    // action.
    return [call](Framebase *frame, const QString &item, bool locked, QString *code, QString *message, bool *supported) {
        auto *access = dynamic_cast<Access *>(frame);
        *supported = access != nullptr;
        return access && call(*access, item, locked, code, message);
    };
}

// Filled by position, so the order must follow the fields of LockTexts; they share one type, and a
// swap would still compile. QT_TRANSLATE_NOOP only marks a text for translation and leaves the
// literal as it is.
const LockTexts kTypeLock{
    "set_user_type_lock",
    QT_TRANSLATE_NOOP("CommandActions",
                      "set_user_type_lock requires path to a typedef (GLOBAL/UserEnumForm|UserStructForm/<TypeName>)"),
    QT_TRANSLATE_NOOP("CommandActions", "set_user_type_lock requires locked (true|false)"),
    QT_TRANSLATE_NOOP("CommandActions", "Typedef path not found: %1"),
    "invalid_typedef_path",
    QT_TRANSLATE_NOOP("CommandActions", "Path must target a specific enum/struct type name"),
    QT_TRANSLATE_NOOP("CommandActions", "Type is locked (fields, rename, and delete disabled)"),
    QT_TRANSLATE_NOOP("CommandActions", "Type is unlocked")};

const LockTexts kVarLock{
    "set_user_var_lock",
    QT_TRANSLATE_NOOP("CommandActions",
                      "set_user_var_lock requires path to a user variable tab (PLC_x/User variable/<TabName>)"),
    QT_TRANSLATE_NOOP("CommandActions", "set_user_var_lock requires locked (true|false)"),
    QT_TRANSLATE_NOOP("CommandActions", "User variable path not found: %1"),
    "invalid_user_var_path",
    QT_TRANSLATE_NOOP("CommandActions", "Path must target a specific user variable tab name"),
    QT_TRANSLATE_NOOP("CommandActions", "Variable tab is locked (fields, rename, and delete disabled)"),
    QT_TRANSLATE_NOOP("CommandActions", "Variable tab is unlocked")};

} // namespace

namespace CommandActions {

void registerCommandActions(CommandActionRegistry &registry)
{
    registry.add(std::make_unique<ListModulesCommandAction>());
    registry.add(std::make_unique<LockCommandAction>(
        kTypeLock, lockThrough<UserTypeAccess>([](UserTypeAccess &types, const QString &item, bool locked, QString *code,
                                                  QString *message) {
            return types.aiSetTypeLocked(item, locked, code, message);
        })));
    registry.add(std::make_unique<LockCommandAction>(
        kVarLock, lockThrough<UserVarTabAccess>([](UserVarTabAccess &tabs, const QString &item, bool locked,
                                                   QString *code, QString *message) {
            return tabs.aiSetVarLocked(item, locked, code, message);
        })));
}

// Has to name the same actions as the two tables above: a lock action left out here would be run
// without the test for a running PLC.
bool isLockAction(const QString &name)
{
    return name.compare(QLatin1String("set_user_type_lock"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("set_user_var_lock"), Qt::CaseInsensitive) == 0;
}

} // namespace CommandActions
