#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

class BaseTool;

// The executor's tools by trimmed name (case-sensitive), with their titles;
// owns every tool it was given, in registration order.
class ToolTable
{
public:
    ToolTable();
    ~ToolTable();
    ToolTable(const ToolTable &) = delete;
    ToolTable &operator=(const ToolTable &) = delete;

    // A tool without a name is dropped; a later tool of a name replaces the earlier one.
    void add(std::unique_ptr<BaseTool> tool);
    bool contains(const QString &name) const;
    // "tool_error: unknown tool" when no tool has the name.
    QString execute(const QString &name, const QJsonObject &arguments) const;
    // The trimmed name itself when no tool has it.
    QString displayName(const QString &name) const;

private:
    QHash<QString, BaseTool *> m_tools;
    QHash<QString, QString> m_titles;
    std::vector<std::unique_ptr<BaseTool>> m_owned;
};
