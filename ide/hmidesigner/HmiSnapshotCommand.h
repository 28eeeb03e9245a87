#pragma once

#include <QJsonObject>
#include <QUndoCommand>

#include <functional>

struct HmiDocument;

// One undo step of the screen editor: the whole screen JSON before and
// after an edit. Steps are never merged.
class HmiSnapshotCommand : public QUndoCommand
{
public:
    HmiSnapshotCommand(HmiDocument *target, const QJsonObject &before, const QJsonObject &after,
                       std::function<void()> onApplied, const QString &text);

    void undo() override;
    void redo() override;
    const QJsonObject &after() const { return m_after; }

private:
    HmiDocument *m_target;
    QJsonObject m_before;
    QJsonObject m_after;
    std::function<void()> m_onApplied;
    // The push runs the first redo; the editor has already refreshed then.
    bool m_skipFirstRedo = true;
};
