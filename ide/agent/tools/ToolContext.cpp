#include "ToolContext.h"

#include "ToolUtil.h"

namespace {

ToolContext::ProjectFinder &projectFinder()
{
    static ToolContext::ProjectFinder finder;
    return finder;
}

} // namespace

ToolContext::ToolContext(QObject *owner) : m_owner(owner) {}

void ToolContext::closeDiscoveryTopic(const QString &topic)
{
    const QString key = ToolUtil::looseKey(topic);
    if (!key.isEmpty())
        closedTopics.insert(key);
}

bool ToolContext::isCatalogTopicClosed(const QString &keyword) const
{
    const QString key = ToolUtil::looseKey(keyword);
    if (key.isEmpty())
        return false;
    if (closedTopics.contains(key))
        return true;
    for (const QString &topic : closedTopics) {
        if (topic.isEmpty())
            continue;
        if ((topic.contains(key) || key.contains(topic)) && qMin(topic.size(), key.size()) >= 3)
            return true;
    }
    return false;
}

bool ToolContext::isManualQueryClosed(const QString &query) const
{
    if (closedTopics.isEmpty())
        return false;
    const QString key = ToolUtil::looseKey(query);
    if (key.isEmpty())
        return false;
    for (const QString &topic : closedTopics) {
        if (!topic.isEmpty() && (topic.contains(key) || key.contains(topic)))
            return true;
    }
    return false;
}

void ToolContext::setProjectFinder(ProjectFinder finder)
{
    projectFinder() = std::move(finder);
}

ProjectMag *ToolContext::findProject(const QObject *owner)
{
    return projectFinder() ? projectFinder()(owner) : nullptr;
}
