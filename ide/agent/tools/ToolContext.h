#pragma once

#include <QSet>
#include <QString>

#include <functional>

class ProjectMag;
class QObject;
class ToolExecutor;
class ToolTable;

// What the tools of one chat session share: the executor and its tool table,
// the open project, and the discovery topics closed this session (never
// cleared while the executor lives).
class ToolContext
{
public:
    // The owner is where the open project is looked for.
    explicit ToolContext(QObject *owner);

    QObject *owner() const { return m_owner; }

    ToolTable *toolTable = nullptr;
    ToolExecutor *executor = nullptr;
    QSet<QString> closedTopics;

    void closeDiscoveryTopic(const QString &topic);
    bool isCatalogTopicClosed(const QString &keyword) const;
    bool isManualQueryClosed(const QString &query) const;

    // A project of the context's own wins over the one found from the owner.
    void setProjectMag(ProjectMag *project) { m_project = project; }
    ProjectMag *ownProjectMag() const { return m_project; }

    // How the IDE finds the open project above an owner (its main window);
    // installed once at start, absent in programs without a main window.
    using ProjectFinder = std::function<ProjectMag *(const QObject *owner)>;
    static void setProjectFinder(ProjectFinder finder);
    static ProjectMag *findProject(const QObject *owner);

private:
    QObject *m_owner;
    ProjectMag *m_project = nullptr;
};
