#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ToolContext;

// One action of the "Command" tool, found by its name; stateless.
class CommandAction
{
public:
    virtual ~CommandAction() = default;
    virtual QString name() const = 0;
    virtual QString execute(ToolContext *context, const QJsonObject &arguments) = 0;
};

// The actions by trimmed, lower-cased name; a later action of a name takes the look-up over.
class CommandActionRegistry
{
public:
    void add(std::unique_ptr<CommandAction> action);
    QStringList names() const;
    // Empty when no action bears the name.
    QString execute(const QString &name, ToolContext *context, const QJsonObject &arguments) const;

private:
    QHash<QString, CommandAction *> m_byKey;
    std::vector<std::unique_ptr<CommandAction>> m_actions;
};

namespace CommandActions {
void registerCommandActions(CommandActionRegistry &registry);
bool isLockAction(const QString &name);
} // namespace CommandActions
