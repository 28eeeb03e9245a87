#pragma once

#include <foundation/undo/UndoStepSkip.h>

#include <tavrel/model/HmiModel.h>
#include <tavrel/model/HmiScreenWeigher.h>

#include <QJsonObject>
#include <QUndoCommand>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A screen as an undo step keeps it: the screen's own members as JSON and its elements, so that the steps
// of a long session share every element an edit left alone (and the texts and objects of one it only
// moved) instead of holding a whole copy each.
struct HmiScreenSnapshot
{
    QJsonObject head;
    QVector<HmiElement> elements;
    // Each element weighed as the screen's file holds it (Hmi::measureJson at its depth, with its line's
    // indentation and separator), and their sums: the screen's bounds checked without writing it out.
    struct ElementMeasure
    {
        qint32 textBound = 0;
        qint32 values = 0;
        qint32 containers = 0;
    };
    QVector<ElementMeasure> measures;
    qint64 elementsTextBound = 0;
    qint64 elementsValues = 0;
    qint64 elementsContainers = 0;
    // About the memory this snapshot holds alone: the elements and head it shares with none other, and its list.
    qint64 ownBytes = 0;

    // Elements that are those of `share` at the same place (or the same moved) are taken from it, and no
    // element of such an edit is written out as JSON; *unchanged, when given, tells whether the screen's JSON
    // is that of `share`.
    // *changed, when given, gets the places of the elements not written out as those of `share` at the same
    // place, added ones included (none when the document holds fewer elements than `share`).
    static HmiScreenSnapshot of(const HmiDocument &document, const HmiScreenSnapshot *share,
                                bool *unchanged = nullptr, QVector<int> *changed = nullptr);
    // Whether the screen's JSON is the one this snapshot holds.
    bool sameAs(const HmiDocument &document) const;
    HmiDocument toDocument() const;
};

// A step of a screen's history, of any kind: what memory it holds, and the same step for a history made
// anew with its change already in place (its first redo changes nothing), by which the history's bound
// drops its oldest steps.
class HmiSnapshotCommand;

class HmiScreenStep : public QUndoCommand
{
public:
    using QUndoCommand::QUndoCommand;
    // About the memory the step holds that no step before it holds too.
    virtual qint64 bytes() const = 0;
    // The copy takes this step's place: this one, let go next, hands nothing on.
    virtual std::unique_ptr<HmiScreenStep> takeOverInPlace() const = 0;
    // The whole screen before and after the step, which the next step shares its elements with.
    virtual const HmiSnapshotCommand &screen() const = 0;
};

// One undo step of the screen editor: the whole screen before and after an
// edit. Steps are never merged.
class HmiSnapshotCommand : public HmiScreenStep
{
public:
    HmiSnapshotCommand(HmiDocument *target, HmiScreenSnapshot before, HmiScreenSnapshot after,
                       std::function<void()> onApplied, const QString &text);

    void undo() override;
    void redo() override;
    const HmiScreenSnapshot &before() const { return m_before; }
    const HmiScreenSnapshot &after() const { return m_after; }
    qint64 bytes() const override { return m_before.ownBytes + m_after.ownBytes; }
    std::unique_ptr<HmiScreenStep> takeOverInPlace() const override { return copyInPlace(); }
    const HmiSnapshotCommand &screen() const override { return *this; }
    std::unique_ptr<HmiSnapshotCommand> copyInPlace() const;
    // What the edit changed of the screen's elements, told once to the weighers and views of its push; not
    // kept with the step (it holds the list the edit started from).
    void setChange(HmiElementsChange change) { m_change = std::move(change); }
    std::optional<HmiElementsChange> takeChange() { return std::exchange(m_change, std::nullopt); }
    // What the step brings back by an undo or a redo is carried through the changes made since in other
    // histories that it would otherwise undo (a tag's rename): follow gets the elements the step turns to and
    // those it turns from, and tells whether it changed any. A step turning a rename itself has none.
    using Follow = std::function<bool(QVector<HmiElement> *to, const QVector<HmiElement> &from)>;
    void setFollow(Follow follow) { m_follow = std::move(follow); }

private:
    void turn(const HmiScreenSnapshot &from, const HmiScreenSnapshot &to);
    // The side the step turns to, carried by m_follow; kept so, so that the next turn starts from it.
    void follow(HmiScreenSnapshot *to, const HmiScreenSnapshot &from);

    HmiDocument *m_target;
    HmiScreenSnapshot m_before;
    HmiScreenSnapshot m_after;
    std::function<void()> m_onApplied;
    Follow m_follow;
    // The push runs the first redo; the editor has already refreshed then.
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
    // A copy pushed into a history made anew: the document already holds its after.
    bool m_inPlace = false;
    std::optional<HmiElementsChange> m_change;
};
