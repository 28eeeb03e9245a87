#pragma once

#include <foundation/undo/UndoStepSkip.h>

#include <QJsonObject>
#include <QUndoCommand>
#include <QVector>

#include <functional>

struct HmiDocument;

// A screen as an undo step keeps it: the screen's own members apart from
// each element's JSON, so that the steps of a long session share every
// element an edit left alone instead of holding a whole copy each.
struct HmiScreenSnapshot
{
    QJsonObject head;
    QVector<QJsonObject> elements;

    // Elements equal to those of `share` at the same place are taken from it.
    static HmiScreenSnapshot fromJson(const QJsonObject &json, const HmiScreenSnapshot *share);
    bool sameAs(const QJsonObject &json) const;
    HmiDocument toDocument() const;
};

// One undo step of the screen editor: the whole screen before and after an
// edit. Steps are never merged.
class HmiSnapshotCommand : public QUndoCommand
{
public:
    HmiSnapshotCommand(HmiDocument *target, HmiScreenSnapshot before, HmiScreenSnapshot after,
                       std::function<void()> onApplied, const QString &text);

    void undo() override;
    void redo() override;
    const HmiScreenSnapshot &after() const { return m_after; }

private:
    HmiDocument *m_target;
    HmiScreenSnapshot m_before;
    HmiScreenSnapshot m_after;
    std::function<void()> m_onApplied;
    // The push runs the first redo; the editor has already refreshed then.
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};
