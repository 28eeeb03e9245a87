/*
 * Takes a snapshot of the main window as JSON for the chat. buildIdeContext reads the current
 * frame, the cursor position, the open docks, the build output and the project in turn, and leaves
 * out keys that would be empty, except the two project lists. It keeps no state, so each call
 * reflects the window at that moment.
 */
#include "IdeContext.h"

#include <app/BuildDockWidget.h>
#include <main/InnerMainFarme.h>
#include <main/MainWindow.h>
#include <frames/Framebase.h>
#include <frames/ProgramEditorFrame.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QDockWidget>
#include <QTreeWidget>

// The build output groups its messages under one row per PLC.
QJsonArray collectCompileErrors(const MainWindow *window, int maximum)
{
    QJsonArray errors;
    // Either lookup may find nothing; tree then stays null and the loop below ends at once with an
    // empty array.
    const BuildDockWidget *dock = window ? window->findChild<BuildDockWidget *>() : nullptr;
    const QTreeWidget *tree = dock ? dock->findChild<QTreeWidget *>() : nullptr;
    const auto add = [&errors](const QString &plc, const QTreeWidgetItem *row) {
        errors.append(QJsonObject{{QStringLiteral("plc"), plc},
                                  {QStringLiteral("path"), row->text(1)},
                                  {QStringLiteral("info"), row->text(2)}});
    };
    for (int i = 0; tree && i < tree->topLevelItemCount() && errors.size() < maximum; ++i) {
        const QTreeWidgetItem *group = tree->topLevelItem(i);
        // A top-level row without children is itself the message, so it is reported with its own
        // first column as the PLC. A row with children serves only as the heading for them.
        if (group->childCount() == 0)
            add(group->text(0), group);
        // The limit is tested here as well as in the outer loop, since a single group could
        // otherwise exceed it.
        for (int j = 0; j < group->childCount() && errors.size() < maximum; ++j)
            add(group->text(0), group->child(j));
    }
    return errors;
}

QJsonObject buildIdeContext(const MainWindow *window)
{
    QJsonObject context;
    if (!window)
        return context;
    if (const Framebase *frame = window->currentFrame()) {
        const QString path = frame->fullPath(true);
        if (!path.isEmpty())
            context.insert(QStringLiteral("active_module"), path);
    }
    // A program block's frame tells where its editor's cursor is.
    const auto *program = qobject_cast<const ProgramEditorFrame *>(window->currentFrame());
    // With no current frame, or one of another kind, the cast gives null and the window's own
    // cursor text is used.
    const QString selection = program ? program->locationText() : window->currentCursorText();
    if (!selection.isEmpty())
        context.insert(QStringLiteral("editor_selection"), selection);
    // Every frame held open, also those behind another tab.
    QJsonArray open;
    for (const QDockWidget *dock : window->innerWindow()->frameDocks()) {
        const auto *frame = qobject_cast<const Framebase *>(dock->widget());
        // A dock holding some other widget yields a null frame and so an empty path, which is
        // skipped.
        const QString path = frame ? frame->fullPath(true) : QString();
        if (!path.isEmpty())
            open.append(path);
    }
    if (!open.isEmpty())
        context.insert(QStringLiteral("open_modules"), open);
    const QJsonArray errors = collectCompileErrors(window, 30);
    if (!errors.isEmpty())
        context.insert(QStringLiteral("compile_errors"), errors);
    if (const ProjectMag *project = window->project()) {
        QJsonArray plcs, hmiRoots;
        for (const PLC_Project *plc : project->plcs) {
            if (plc->name.trimmed().isEmpty())
                continue;
            plcs.append(plc->name);
            if (plc->hmiFrame())
                hmiRoots.append(plc->name + QStringLiteral("/HMI"));
        }
        for (const HmiDevice *device : project->hmiDevices) {
            if (!device->name.trimmed().isEmpty())
                hmiRoots.append(device->name);
        }
        // Both lists are inserted even when empty, so a reader can tell an open project without
        // PLCs from no open project.
        context.insert(QStringLiteral("project_plcs"), plcs);
        context.insert(QStringLiteral("hmi_roots"), hmiRoots);
    }
    return context;
}
