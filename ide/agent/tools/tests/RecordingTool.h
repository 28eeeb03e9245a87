#pragma once

#include <agent/tools/BaseTool.h>

#include <QJsonObject>
#include <QString>

// A stand-in for a project tool: answers with a fixed text and keeps what it was called with.
class RecordingTool : public BaseTool
{
public:
    RecordingTool(ToolContext *context, const QString &name, const QString &answer, int *calls = nullptr,
                  QJsonObject *received = nullptr)
        : BaseTool(context), m_name(name), m_answer(answer), m_calls(calls), m_received(received)
    {
    }
    QString name() const override { return m_name; }
    QString displayName() const override { return QStringLiteral("Title of ") + m_name.trimmed(); }
    QString execute(const QJsonObject &arguments) override
    {
        if (m_calls)
            ++*m_calls;
        if (m_received)
            *m_received = arguments;
        return m_answer;
    }

private:
    QString m_name;
    QString m_answer;
    int *m_calls;
    QJsonObject *m_received;
};
