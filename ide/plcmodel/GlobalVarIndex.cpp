/*
 * Looks variables up by a key made from their names, so a caller compares only those that share
 * the key. Each lookup first compares a snapshot of the list with the one last recorded and
 * rebuilds the hash on a mismatch. appended() extends the hash by one variable where the rest of
 * the list is unchanged.
 */
#include "GlobalVarIndex.h"

#include "OperandSyntax.h"

bool GlobalVarIndex::Snapshot::operator==(const Snapshot &other) const
{
    return size == other.size && storage == other.storage && first == other.first && last == other.last
           && nameRevision == other.nameRevision;
}

GlobalVarIndex::Snapshot GlobalVarIndex::snapshotOf(const std::vector<PLC_VAR_PTR> &list)
{
    Snapshot snapshot;
    snapshot.size = list.size();
    snapshot.storage = list.data();
    snapshot.first = list.empty() ? nullptr : list.front().get();
    snapshot.last = list.empty() ? nullptr : list.back().get();
    snapshot.nameRevision = PLC_Var::nameRevision();
    return snapshot;
}

const std::vector<PLC_VAR_PTR> &GlobalVarIndex::candidates(const std::vector<PLC_VAR_PTR> &list,
                                                           const QString &name)
{
    if (!m_read || !(snapshotOf(list) == m_described))
        readAfresh(list);
    // Lets a name without matches return a reference too; either reference is for use before the
    // index next changes.
    static const std::vector<PLC_VAR_PTR> none;
    const auto it = m_byKey.constFind(operandLookupKey(name));
    return it == m_byKey.constEnd() ? none : it.value();
}

void GlobalVarIndex::appended(const std::vector<PLC_VAR_PTR> &list)
{
    // Undoes the append in the snapshot: growing from 0 to 1 variable gives size 0 and null ends,
    // as the empty list had.
    Snapshot before = snapshotOf(list);
    before.size -= 1;
    before.last = list.size() > 1 ? list.at(list.size() - 2).get() : nullptr;
    before.first = list.size() > 1 ? before.first : nullptr;
    // Storage moves when the list grows; the rest must be as the index last saw it.
    before.storage = m_described.storage;
    if (m_read && before == m_described)
        insert(list.back());
    else
        m_read = false;
    m_described = snapshotOf(list);
}

void GlobalVarIndex::forget()
{
    m_byKey.clear();
    m_read = false;
}

void GlobalVarIndex::readAfresh(const std::vector<PLC_VAR_PTR> &list)
{
    m_byKey.clear();
    for (const PLC_VAR_PTR &var : list)
        insert(var);
    m_described = snapshotOf(list);
    m_read = true;
}

void GlobalVarIndex::insert(const PLC_VAR_PTR &var)
{
    if (var)
        m_byKey[operandLookupKey(var->name())].push_back(var);
}
