/*
 * Registers tools under trimmed names and routes calls to them; lookups trim too, so " Run " finds
 * "Run".
 */
#include "ToolTable.h"

#include "BaseTool.h"
#include "ToolJson.h"

ToolTable::ToolTable() = default;
ToolTable::~ToolTable() = default;

void ToolTable::add(std::unique_ptr<BaseTool> tool)
{
    if (!tool)
        return;
    const QString name = tool->name().trimmed();
    if (name.isEmpty())
        return;
    // The raw pointer and title are read before the move below empties tool. A replaced tool stays
    // alive in m_owned, though no name leads to it.
    m_tools.insert(name, tool.get());
    m_titles.insert(name, tool->displayName());
    m_owned.push_back(std::move(tool));
}

bool ToolTable::contains(const QString &name) const
{
    return m_tools.contains(name.trimmed());
}

QString ToolTable::execute(const QString &name, const QJsonObject &arguments) const
{
    BaseTool *tool = m_tools.value(name.trimmed());
    return tool ? tool->execute(arguments) : unknownToolText();
}

QString ToolTable::displayName(const QString &name) const
{
    const QString trimmed = name.trimmed();
    return m_titles.value(trimmed, trimmed);
}
