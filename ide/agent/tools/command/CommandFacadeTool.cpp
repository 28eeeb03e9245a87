/*
 * Routes a JSON call by its "action" to a registered action and hands back that action's text
 * unchanged. The constructor fills the registry from three groups; execute() then normalises the
 * name, stops lock actions while the project is locked by a runtime, and turns an empty result
 * into an unknown_action answer. In the registry a vector owns the actions and a hash of plain
 * pointers finds them.
 */
#include "CommandFacadeTool.h"

#include "DebugDiagnosisActions.h"
#include "HmiSimCommandActions.h"

#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include <agent/tools/ToolUtil.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CommandFacadeTool", text);
}

// Used for storing and for looking up, so both sides agree: " List_Modules " finds "list_modules".
QString actionKey(const QString &name)
{
    return name.trimmed().toLower();
}

} // namespace

void CommandActionRegistry::add(std::unique_ptr<CommandAction> action)
{
    if (!action)
        return;
    const QString key = actionKey(action->name());
    if (key.isEmpty())
        return;
    // The pointer is taken before the move empties the unique_ptr. It stays valid when the vector
    // grows, since the action itself does not move; an action replaced under its key remains owned
    // but is no longer found.
    m_byKey.insert(key, action.get());
    m_actions.push_back(std::move(action));
}

QStringList CommandActionRegistry::names() const
{
    QStringList names = m_byKey.keys();
    // A QHash returns its keys in no fixed order; sorting keeps the hint stable.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString CommandActionRegistry::execute(const QString &name, ToolContext *context, const QJsonObject &arguments) const
{
    CommandAction *action = m_byKey.value(actionKey(name));
    // Empty text is the sign for an unknown name, so an action must answer with some text even
    // when it fails.
    return action ? action->execute(context, arguments) : QString();
}

CommandFacadeTool::CommandFacadeTool(ToolContext *context) : BaseTool(context)
{
    CommandActions::registerCommandActions(m_registry);
    DebugDiagnosisActions::registerDiagnosisActions(m_registry);
    HmiSimCommandActions::registerHmiSimCommandActions(m_registry);
}

QString CommandFacadeTool::name() const
{
    return ToolNames::Command;
}

QString CommandFacadeTool::displayName() const
{
    return ToolNames::Command.trimmed();
}

QString CommandFacadeTool::supportedHint() const
{
    return tr("Supported: %1").arg(m_registry.names().join(QStringLiteral(", ")));
}

QString CommandFacadeTool::execute(const QJsonObject &arguments)
{
    const QString key = actionKey(arguments.value(QStringLiteral("action")).toString());
    if (key.isEmpty()) {
        QJsonObject result{{QStringLiteral("ok"), false},
                           {QStringLiteral("error"), QStringLiteral("missing_action")},
                           {QStringLiteral("message"), tr("action is required")}};
        if (!m_registry.names().isEmpty())
            result.insert(QStringLiteral("hint"), supportedHint());
        return compactJson(result);
    }
    // Has to precede the dispatch, because the lock actions do not test the runtime state
    // themselves.
    if (CommandActions::isLockAction(key)) {
        const QString locked = ToolUtil::projectLockError(context());
        if (!locked.isEmpty())
            return locked;
    }
    const QString result = m_registry.execute(key, context(), arguments);
    if (!result.isEmpty())
        return result;
    return compactJson(QJsonObject{{QStringLiteral("ok"), false},
                                   {QStringLiteral("error"), QStringLiteral("unknown_action")},
                                   {QStringLiteral("message"), tr("Unknown action: %1").arg(key)},
                                   {QStringLiteral("hint"), supportedHint()}});
}
