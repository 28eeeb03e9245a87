#pragma once

#include <QJsonObject>
#include <QString>

class ToolContext;

// One built-in agent tool: its name as the model calls it, its title for the
// chat window, and one call over the arguments (keys already lower-cased)
// that always answers with a text, a failure included.
class BaseTool
{
public:
    explicit BaseTool(ToolContext *context) : m_context(context) {}
    virtual ~BaseTool() = default;
    BaseTool(const BaseTool &) = delete;
    BaseTool &operator=(const BaseTool &) = delete;

    virtual QString name() const = 0;
    virtual QString displayName() const = 0;
    virtual QString execute(const QJsonObject &arguments) = 0;

protected:
    ToolContext *context() const { return m_context; }

private:
    ToolContext *m_context;
};
