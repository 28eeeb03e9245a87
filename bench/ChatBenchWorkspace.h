/*
 * Keeps one signed-in user and a set of generated projects that the chat benches of a process
 * share. A bench asks projectOf for a project by block count and stores its address in current;
 * the finder set in the constructor then gives that project to whoever asks ToolContext for one.
 * While current is null, the finder returns null.
 */
#pragma once

// A signed-in chat user with projects of counter blocks, made once inside the
// application, for the benches of the chat pane.

#include "CounterBlocks.h"
#include "QtBenchMain.h"

#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ToolContext.h>
#include <frames/tests/TestProgramEditor.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <memory>

struct ChatBenchProject
{
    explicit ChatBenchProject(int blocks)
    {
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(folder.filePath(QStringLiteral("project/")));
        QDir().mkpath(project->folder);
        PLC_Project *plc =
            project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        addCounterBlocks(plc, project.get(), blocks, 60);
        project->saveProject();
    }
    QTemporaryDir folder;
    std::unique_ptr<ProjectMag> project;
};

struct ChatBenchWorkspace
{
    ChatBenchWorkspace()
    {
        registerTestEditors();
        // Set before the registry is made, so that what it stores under the data folder stays out
        // of the user's own.
        qputenv("XDG_DATA_HOME", data.filePath(QStringLiteral("data")).toUtf8());
        registry = std::make_unique<ChartUserRegistry>();
        registry->setLogin(QStringLiteral("bench"), QStringLiteral("bench-account-key"), QString(), 1);
        // The finder captures this object, so it may be called only while the workspace lives.
        ToolContext::setProjectFinder([this](const QObject *) { return current ? current->project.get() : nullptr; });
    }
    ChatBenchProject &projectOf(int blocks)
    {
        // A size is built on first request and then kept, so a later bench gets the same project
        // with any changes made to it. The reference stays valid when other sizes are added.
        auto &made = projects[blocks];
        if (!made)
            made = std::make_unique<ChatBenchProject>(blocks);
        return *made;
    }

    QTemporaryDir data;
    std::unique_ptr<ChartUserRegistry> registry;
    std::map<int, std::unique_ptr<ChatBenchProject>> projects;
    ChatBenchProject *current = nullptr;
};

inline ChatBenchWorkspace &chatBenchWorkspace()
{
    return madeInsideTheApplication<ChatBenchWorkspace>();
}
