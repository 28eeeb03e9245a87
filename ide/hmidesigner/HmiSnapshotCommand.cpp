/*
 * Keeps a screen's states for undo and moves the document between them. A snapshot splits the
 * document into a head in JSON and an element list, and takes from an earlier snapshot what is
 * unchanged, so equal parts exist once in memory. The command holds one snapshot for each side of
 * an edit; undo and redo first carry the target side through later changes, then turn the document
 * to it. If the document is no longer what the step expects, the step is rebased onto it instead
 * of replacing it.
 */
#include "HmiSnapshotCommand.h"

#include <tavrel/store/HmiProjectRebase.h>

#include <hmi-schema/HmiPackBounds.h>
#include <tavrel/model/HmiScreenWeigher.h>

#include <QCoreApplication>

#include <cstdint>
#include <utility>

namespace {

const QLatin1String kElements("elements");

// The screen's own members as its file holds them, its elements aside.
QJsonObject headOf(const HmiDocument &document)
{
    HmiDocument head = document;
    // Assigned, not cleared: clearing a shared list would copy it first.
    head.elements = QVector<HmiElement>();
    QJsonObject json = head.toJson();
    // With the key gone, comparing two heads says nothing about elements, which the snapshot
    // compares by itself.
    json.remove(kElements);
    return json;
}

bool samePlace(const HmiElement &a, const HmiElement &b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

HmiScreenSnapshot HmiScreenSnapshot::of(const HmiDocument &document, const HmiScreenSnapshot *share,
                                        bool *unchanged, QVector<int> *changed)
{
    HmiScreenSnapshot snapshot;
    snapshot.head = headOf(document);
    const bool sameHead = share && share->head == snapshot.head;
    bool same = sameHead && share->elements.size() == document.elements.size();
    // Equal in content already; taking share's object lets both snapshots refer to the same data,
    // which is why its memory is not counted here.
    if (sameHead)
        snapshot.head = share->head;
    else
        snapshot.ownBytes += Hmi::measureJson(snapshot.head, 0).memory;
    const int count = document.elements.size();
    snapshot.elements.reserve(count);
    snapshot.measures.reserve(count);
    // The list slots are counted even for shared elements, since this snapshot builds its own two
    // lists.
    snapshot.ownBytes += qint64(count) * qint64(sizeof(HmiElement) + sizeof(ElementMeasure));
    for (int i = 0; i < count; ++i) {
        const HmiElement &element = document.elements.at(i);
        // Elements are matched by index, not by identity: after an insertion at place 0, each
        // later element is compared with its former neighbour.
        const HmiElement *shared = share && i < share->elements.size() ? &share->elements.at(i) : nullptr;
        if (shared && hmiSameButPlace(*shared, element)) {
            // A place's numbers are weighed at a fixed bound, so a moved element weighs what it did, and it
            // shares every text and object with the element it was.
            const bool unmoved = samePlace(*shared, element);
            snapshot.elements.append(unmoved ? *shared : element);
            snapshot.measures.append(share->measures.at(i));
            same = same && unmoved;
            if (!unmoved && changed)
                changed->append(i);
        } else if (shared && shared->toJson() == element.toJson()) {
            // Not alike by the quicker test above, yet written as the same JSON, so the element
            // counts as unchanged and share's copy is kept.
            snapshot.elements.append(*shared);
            snapshot.measures.append(share->measures.at(i));
        } else {
            same = false;
            if (changed)
                changed->append(i);
            snapshot.elements.append(element);
            // An element lies at depth 2 of the file, on lines indented by 8 spaces and ended by ",\n".
            const Hmi::JsonMeasure measure = hmiMeasureElement(element, 2);
            // The sums are 64 bits wide but the fields 32, so a larger value is capped at
            // INT32_MAX instead of wrapping to a negative one.
            snapshot.measures.append({qint32(qMin<qint64>(measure.textBound + 10, INT32_MAX)),
                                      qint32(qMin<qint64>(measure.values, INT32_MAX)),
                                      qint32(qMin<qint64>(measure.containers, INT32_MAX))});
            snapshot.ownBytes += measure.memory;
        }
        const ElementMeasure &measure = snapshot.measures.last();
        snapshot.elementsTextBound += measure.textBound;
        snapshot.elementsValues += measure.values;
        snapshot.elementsContainers += measure.containers;
    }
    if (unchanged)
        *unchanged = same;
    // Places cannot describe a shorter list: going from 5 elements to 4 leaves this empty although
    // the screen changed. Whether anything changed is told by *unchanged, not by an empty list.
    if (changed && (!share || share->elements.size() > count))
        changed->clear();
    return snapshot;
}

bool HmiScreenSnapshot::sameAs(const HmiDocument &document) const
{
    if (document.elements.size() != elements.size())
        return false;
    // A shared list is equal by definition, so the walk over the elements is skipped and the head
    // alone decides.
    if (elements.isSharedWith(document.elements))
        return headOf(document) == head;
    for (int i = 0; i < elements.size(); ++i) {
        if (!hmiWrittenAlike(elements.at(i), document.elements.at(i)))
            return false;
    }
    return headOf(document) == head;
}

HmiDocument HmiScreenSnapshot::toDocument() const
{
    HmiDocument document = HmiDocument::fromJson(head);
    // The document shares the snapshot's list until one of them is modified, and this is what the
    // isSharedWith checks recognise later.
    document.elements = elements;
    return document;
}

HmiSnapshotCommand::HmiSnapshotCommand(HmiDocument *target, HmiScreenSnapshot before, HmiScreenSnapshot after,
                                       std::function<void()> onApplied, const QString &text)
    : m_target(target), m_before(std::move(before)), m_after(std::move(after)), m_onApplied(std::move(onApplied))
{
    setText(text.isEmpty() ? QCoreApplication::translate("HmiScreenEditor", "Edit") : text);
}

std::unique_ptr<HmiSnapshotCommand> HmiSnapshotCommand::copyInPlace() const
{
    // The snapshots are implicitly shared, so the copy costs little. The pending m_change is not
    // handed over.
    auto copy = std::make_unique<HmiSnapshotCommand>(m_target, m_before, m_after, m_onApplied, text());
    copy->m_inPlace = true;
    copy->m_follow = m_follow;
    return copy;
}

// Moves the document from one side of the step to the other; from is what the document should hold
// now, and a document that differs from it is rebased rather than overwritten.
void HmiSnapshotCommand::turn(const HmiScreenSnapshot &from, const HmiScreenSnapshot &to)
{
    if (!m_target)
        return;
    // The push's redo finds the edit's own list in place: the screen already stands as the step left it.
    if (m_target->elements.isSharedWith(to.elements) && to.sameAs(*m_target))
        return;
    // A screen another road changed since (the project's history, the assistant) keeps what that change made.
    if (from.sameAs(*m_target))
        *m_target = to.toDocument();
    else
        hmiRebaseDocument(m_target, from.toDocument(), to.toDocument());
}

void HmiSnapshotCommand::follow(HmiScreenSnapshot *to, const HmiScreenSnapshot &from)
{
    if (!m_follow)
        return;
    HmiDocument document = to->toDocument();
    // The old value of to serves as the share for the new one; the result is complete before it is
    // assigned, so the share is not overwritten while being read.
    if (m_follow(&document.elements, from.elements))
        *to = HmiScreenSnapshot::of(document, to);
}

void HmiSnapshotCommand::undo()
{
    // Comes before turn, which reads m_before as its goal.
    follow(&m_before, m_after);
    turn(m_after, m_before);
    if (m_onApplied)
        m_onApplied();
}

void HmiSnapshotCommand::redo()
{
    // Called ahead of the in-place return, so a copy's first redo passes through it as well. The
    // exchange clears m_inPlace, and from the second redo on the copy acts like an ordinary step.
    const bool pushed = m_skip.passRedo();
    if (std::exchange(m_inPlace, false))
        return;
    // On the push, the new state is neither carried through later changes nor reported by
    // m_onApplied; turn still runs, and returns early if the document already holds m_after.
    if (!pushed)
        follow(&m_after, m_before);
    turn(m_before, m_after);
    if (!pushed && m_onApplied)
        m_onApplied();
}
