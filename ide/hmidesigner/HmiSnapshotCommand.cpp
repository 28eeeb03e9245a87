#include "HmiSnapshotCommand.h"

#include <tavrel/model/HmiModel.h>

#include <QCoreApplication>

HmiSnapshotCommand::HmiSnapshotCommand(HmiDocument *target, const QJsonObject &before, const QJsonObject &after,
                                       std::function<void()> onApplied, const QString &text)
    : m_target(target), m_before(before), m_after(after), m_onApplied(std::move(onApplied))
{
    setText(text.isEmpty() ? QCoreApplication::translate("HmiScreenEditor", "Edit") : text);
}

void HmiSnapshotCommand::undo()
{
    if (m_target)
        *m_target = HmiDocument::fromJson(m_before);
    if (m_onApplied)
        m_onApplied();
}

void HmiSnapshotCommand::redo()
{
    // Re-reading the document from its own JSON keeps memory and JSON alike.
    if (m_target)
        *m_target = HmiDocument::fromJson(m_after);
    if (m_skipFirstRedo) {
        m_skipFirstRedo = false;
        return;
    }
    if (m_onApplied)
        m_onApplied();
}
