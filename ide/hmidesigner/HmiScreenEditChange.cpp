#include "HmiScreenEditChange.h"

namespace {

// The screen's own members as its file holds them, its elements aside.
QJsonObject headOf(const HmiDocument &document)
{
    HmiDocument head = document;
    // Assigned, not cleared: clearing a shared list would copy it first.
    head.elements = QVector<HmiElement>();
    return head.toJson();
}

bool writtenAlike(const HmiElement &a, const HmiElement &b)
{
    // A moved element is told by its place alone, without writing it out.
    if (hmiSameButPlace(a, b))
        return a.x == b.x && a.y == b.y;
    return hmiWrittenAlike(a, b);
}

} // namespace

HmiDocument hmiEditBase(const HmiDocument &document)
{
    // A list the document holds alone may have pointers taken into it, which must go on writing the document:
    // the base takes a copy. A list it shares (with the project) no pointer writes into (a write would change
    // every holder), and the document's first write copies it.
    const bool ownList = document.elements.isDetached();
    HmiDocument base = document;
    if (ownList)
        base.elements.detach();
    return base;
}

HmiScreenEditChange hmiScreenEditChange(const HmiDocument &before, const HmiDocument &after)
{
    HmiScreenEditChange edit;
    const QVector<HmiElement> &from = before.elements;
    const QVector<HmiElement> &to = after.elements;
    QVector<int> changed;
    if (!from.isSharedWith(to)) {
        const int common = qMin(from.size(), to.size());
        for (int i = 0; i < common; ++i) {
            if (!writtenAlike(from.at(i), to.at(i)))
                changed.append(i);
        }
        for (int i = common; i < to.size(); ++i)
            changed.append(i);
    }
    edit.changed = !changed.isEmpty() || from.size() != to.size() || headOf(before) != headOf(after);
    if (edit.changed && to.size() >= from.size())
        edit.elements = HmiElementsChange{from, std::move(changed)};
    return edit;
}
