#pragma once

#include "PLC_Var.h"

#include <QHash>
#include <QString>

#include <vector>

// Finds the variables of a PLC's global list that may carry a name without
// comparing the name with every one of them: an import adds thousands of
// variables, each after a lookup. The list is open to its readers and a few
// writers, so on each use the index checks that it still describes the list
// (its length, storage and ends) and that no variable was renamed since it
// read them; otherwise it reads the list afresh.
class GlobalVarIndex
{
public:
    // The list's variables whose names may equal the name, in list order;
    // the caller compares them in full.
    const std::vector<PLC_VAR_PTR> &candidates(const std::vector<PLC_VAR_PTR> &list, const QString &name);
    // Takes in the variable just appended to the list.
    void appended(const std::vector<PLC_VAR_PTR> &list);
    // Lets go of the variables, to read the list afresh when next used: a removed one is not kept alive.
    void forget();

private:
    struct Snapshot
    {
        size_t size = 0;
        const PLC_VAR_PTR *storage = nullptr;
        const PLC_Var *first = nullptr;
        const PLC_Var *last = nullptr;
        quint64 nameRevision = 0;
        bool operator==(const Snapshot &other) const;
    };
    static Snapshot snapshotOf(const std::vector<PLC_VAR_PTR> &list);
    void readAfresh(const std::vector<PLC_VAR_PTR> &list);
    void insert(const PLC_VAR_PTR &var);

    QHash<QString, std::vector<PLC_VAR_PTR>> m_byKey;
    Snapshot m_described;
    bool m_read = false;
};
