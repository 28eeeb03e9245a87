#pragma once

#include <QMetaType>

#include <functional>

class Framebase;
class PLC_Project;
class ProjectMag;

// What a project tree node stands for. Kinds: 0 project, 1 PLC, 2 HMI
// device, 3 block branch or shadow folder, 4 block folder, 5 frame, 6 group.
// The action is the node's context menu; empty means no menu.
struct treeItemData
{
    treeItemData(int kind, std::function<void()> action, Framebase *frame, PLC_Project *plc);
    treeItemData(int kind, std::function<void()> action, Framebase *frame, ProjectMag *project)
        : kind(kind), action(std::move(action)), frame(frame), project(project)
    {
    }

    int kind;
    std::function<void()> action;
    Framebase *frame = nullptr;
    PLC_Project *plc = nullptr;
    ProjectMag *project = nullptr;
};

Q_DECLARE_METATYPE(treeItemData *)
