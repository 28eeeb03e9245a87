#pragma once

#include "HookRecords.h"

#include <QMap>

#include <functional>

class ProjectMag;

namespace AgentV2 {

// After a write of a function block or function, and after every ReadLints,
// turns the result into a failure when a module other than Main declares or
// calls a block that the plan's task manifest reserves for Main.
class MainCallsNestGateHook : public IHook
{
public:
    using ProjectSource = std::function<const ProjectMag *()>;
    explicit MainCallsNestGateHook(ProjectSource project) : m_project(std::move(project)) {}

    // Module path to its issues; ordered by path.
    using IssueMap = QMap<QString, QJsonArray>;

    static QJsonObject nestIssue(const QString &path, const QStringList &nested);
    static QStringList fbFcModulesInScope(const ProjectMag &project, const QString &path);
    // The main_calls symbols the text declares or calls, in the text's spelling; a module may name itself.
    static QStringList nestedMainCalls(const QString &text, int parserKind, const QStringList &mainCalls,
                                       const QString &self);
    static QString withNestIssues(const QString &resultText, const IssueMap &issues, bool isWrite);

    int phase() const override { return PostToolUse; }
    HookDecision run(HookContext &context) override;

private:
    ProjectSource m_project;
};

} // namespace AgentV2
