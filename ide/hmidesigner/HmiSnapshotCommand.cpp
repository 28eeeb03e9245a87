#include "HmiSnapshotCommand.h"

#include <hmi-schema/HmiPackBounds.h>
#include <tavrel/model/HmiModel.h>

#include <QCoreApplication>
#include <QJsonArray>

#include <cstdint>
#include <utility>

namespace {

const QLatin1String kElements("elements");

// A copy that owns its data: an object read out of an array still holds
// the whole array's storage.
QJsonObject ownCopy(const QJsonObject &object)
{
    QJsonObject copy;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        copy.insert(it.key(), it.value());
    return copy;
}

} // namespace

HmiScreenSnapshot HmiScreenSnapshot::fromJson(const QJsonObject &json, const HmiScreenSnapshot *share)
{
    HmiScreenSnapshot snapshot;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (it.key() != kElements)
            snapshot.head.insert(it.key(), it.value());
    }
    if (share && share->head == snapshot.head)
        snapshot.head = share->head;
    else
        snapshot.ownBytes += Hmi::measureJson(snapshot.head, 0).memory;
    const QJsonArray elements = json.value(kElements).toArray();
    snapshot.elements.reserve(elements.size());
    snapshot.measures.reserve(elements.size());
    snapshot.ownBytes += qint64(elements.size()) * qint64(sizeof(QJsonObject) + sizeof(ElementMeasure));
    for (int i = 0; i < elements.size(); ++i) {
        const QJsonObject element = elements.at(i).toObject();
        if (share && i < share->elements.size() && share->elements.at(i) == element) {
            snapshot.elements.append(share->elements.at(i));
            snapshot.measures.append(share->measures.at(i));
        } else {
            snapshot.elements.append(ownCopy(element));
            // An element lies at depth 2 of the file, on lines indented by 8 spaces and ended by ",\n".
            const Hmi::JsonMeasure measure = Hmi::measureJson(element, 2);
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
    return snapshot;
}

bool HmiScreenSnapshot::sameAs(const QJsonObject &json) const
{
    const QJsonArray array = json.value(kElements).toArray();
    if (array.size() != elements.size() || json.size() != head.size() + (json.contains(kElements) ? 1 : 0))
        return false;
    for (auto it = head.constBegin(); it != head.constEnd(); ++it) {
        if (json.value(it.key()) != it.value())
            return false;
    }
    for (int i = 0; i < elements.size(); ++i) {
        if (array.at(i).toObject() != elements.at(i))
            return false;
    }
    return true;
}

HmiDocument HmiScreenSnapshot::toDocument() const
{
    // The same reading as the whole screen JSON: every element is read on its own.
    HmiDocument document = HmiDocument::fromJson(head);
    document.elements.reserve(elements.size());
    for (const QJsonObject &element : elements)
        document.elements.append(HmiElement::fromJson(element));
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
    auto copy = std::make_unique<HmiSnapshotCommand>(m_target, m_before, m_after, m_onApplied, text());
    copy->m_inPlace = true;
    return copy;
}

void HmiSnapshotCommand::undo()
{
    if (m_target)
        *m_target = m_before.toDocument();
    if (m_onApplied)
        m_onApplied();
}

void HmiSnapshotCommand::redo()
{
    const bool pushed = m_skip.passRedo();
    if (std::exchange(m_inPlace, false))
        return;
    // Re-reading the document from its own JSON keeps memory and JSON alike.
    if (m_target)
        *m_target = m_after.toDocument();
    if (!pushed && m_onApplied)
        m_onApplied();
}
