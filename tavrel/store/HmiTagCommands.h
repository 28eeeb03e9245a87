#pragma once

// The project's commands on its tags that the tag dialog gives: how many places use a tag (what the
// dialog's question about a new id counts) and the tag's edit with its uses left as they are, one change of
// the document through HmiProjectStore::apply and one step of its history. A new id with its uses is the
// store's rename (HmiStoreRename), which the designer carries into its open screens too.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QCoreApplication>
#include <QString>

class HmiProjectStore;

class TAVREL_MODEL_EXPORT HmiTagCommands
{
    Q_DECLARE_TR_FUNCTIONS(HmiTagCommands)
public:
    explicit HmiTagCommands(HmiProjectStore &store) : m_store(store) {}

    // The bindings, actions, alarms, trend pens and recipe values that name the tag.
    int uses(const QString &id) const;
    // The tag of oldId as its dialog left it, under its new id or its old one: the step "Edit tags.json".
    // Why not, when no tag has oldId or another tag holds the new id (a change of letter case alone is
    // none); empty when taken.
    [[nodiscard]] QString edit(const QString &oldId, const HmiTag &tag);
    // The automatic tags (of a typed address or a PLC variable) that nothing in the project names, removed as
    // the step "Edit tags.json"; removed counts them (none: no step).
    [[nodiscard]] QString removeUnreferencedAutomatic(int *removed);

private:
    HmiProjectStore &m_store;
};
