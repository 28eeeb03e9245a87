#pragma once

#include <tavrel/model/HmiModel.h>

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class HmiManagerFrame;
class HmiScreenEditor;

// A tag's new id carried into every use: the alarms', trend pens' and recipe values' variables, the
// screens' bindings and actions, and the tag itself as its dialog left it. Each open screen gets one
// "Rename tag" step; undoing or redoing any of them takes the whole rename back or forth: the tag, the
// tables, the screens without an editor and the other open screens (through their own history while the
// rename is their last step, else by a new step of the rename; a screen whose history let its step go, by
// an edit made while the rename was undone, while its variables stand as the rename left them).
void hmiRenameTagEverywhere(HmiManagerFrame *frame, int tagIndex, const HmiTag &renamed);

class HmiTagRenameStep;

class HmiTagRename : public std::enable_shared_from_this<HmiTagRename>
{
public:
    HmiTagRename(HmiManagerFrame *frame, HmiTag before, HmiTag after);
    void start(const std::shared_ptr<HmiTagRename> &self, int tagIndex);
    // Why the rename, undone, cannot be redone as it stands: another tag holds its new id; empty when it can.
    QString redoRefusal() const;

private:
    friend class HmiTagRenameStep;
    // A variable of the alarms, trends or recipes as it was and as the rename left it.
    struct TablePlace
    {
        enum Table { Alarm, TrendPen, RecipeValue } table;
        QString rowId;
        int index = -1;
        QString was;
        QString now;
    };
    // The shared part and the other screens, once per turn; back is an undo.
    void turn(bool back, const HmiTagRenameStep *from);
    // A screen no step of the rename stands in any more, with its variables as the rename left them.
    void follow(HmiScreenEditor *editor, const QStringList &leftAs);
    // The screen turned by a new step of the rename in its history.
    void turnScreen(HmiScreenEditor *editor, bool back);
    QString *varAt(const TablePlace &place) const;
    QPointer<HmiManagerFrame> frame;
    HmiTag before;
    HmiTag after;
    std::vector<TablePlace> places;
    // Screens without an editor, each as it was and as the rename left it.
    QHash<QString, QPair<QJsonObject, QJsonObject>> unopened;
    std::vector<HmiTagRenameStep *> steps;
    struct Follower
    {
        QPointer<HmiScreenEditor> editor;
        QStringList leftAs;
    };
    std::vector<Follower> followers;
    bool applied = true;
};
