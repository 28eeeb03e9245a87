#pragma once

#include <tavrel/store/HmiProjectRename.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class HmiManagerFrame;
class HmiScreenEditor;

// A rename across the HMI project (a tag, a screen, a picture) made on the frame's document, which makes it
// whole or not at all, as one undo step of the project: the project's history and each open screen's hold a
// step of it, and undoing or redoing any of them takes the whole rename back or forth: the document's part
// (tables, index, pictures, the screens without an editor) and the other open screens (through their own
// history while the rename is their last step, else by a new step of the rename, which every open screen
// naming what the turn takes away gets).
struct [[nodiscard]] HmiRenameResult
{
    // Empty when made; else why not, and nothing changed.
    QString refusal;
    // The places it reached, every screen and table counted.
    int references = 0;
};
HmiRenameResult hmiRenameEverywhere(HmiManagerFrame *frame, const HmiRename &rename, const HmiTag *tagAfter = nullptr);

class HmiRenameStep;

class HmiRenameUndo : public HmiProjectStepLink, public std::enable_shared_from_this<HmiRenameUndo>
{
public:
    explicit HmiRenameUndo(HmiManagerFrame *frame);
    HmiRenameResult start(const HmiRename &rename, const HmiTag *tagAfter);
    // Why the rename cannot turn that way as the document stands; empty when it can.
    QString turnRefusal(bool back) const;
    // The rename's step in the project's history.
    bool stands(bool back) const override { return part.applied() != back; }
    void turn(bool back) override;

private:
    friend class HmiRenameStep;
    // The document's part and the other screens, once per turn; back is an undo.
    void turn(bool back, const HmiRenameStep *from);
    // The screen turned by a new step of the rename in its history.
    void turnScreen(HmiScreenEditor *editor, bool back);
    void carryInto(HmiScreenEditor *editor, const HmiRename &rename, bool reversed);
    static QString stepText(HmiRename::Of of);
    QPointer<HmiManagerFrame> frame;
    HmiStoreRename part;
    std::vector<HmiRenameStep *> steps;
};
