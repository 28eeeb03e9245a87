#include "PatchBuilder.h"

#include <foundation/json/JsonText.h>

#include <QRunnable>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <memory>
#include <utility>
#include <iterator>
#include <numeric>

namespace Hmi {

namespace {

// Encodings kept at most before they are dropped and built again.
constexpr int kMaxEncoded = 200000;
// Workers beside the gateway's thread, and the fewest elements worth a worker.
constexpr int kMaxWorkers = 4;
constexpr int kElementsPerWorker = 1000;

// One element without what stays on the panel, marked with its layer, into
// `out`; the members stay sorted as in every other answer.
void encodeElement(QByteArray &out, const QVariantMap &element, const char *layer)
{
    static const QString hidden[] = {QStringLiteral("actions"), QStringLiteral("layer"), QStringLiteral("scripts"),
                                     QStringLiteral("source")};
    const QString layerKey = QStringLiteral("layer");
    out += '{';
    bool firstMember = true;
    bool layerWritten = false;
    auto member = [&](const QString &key) {
        if (!firstMember)
            out += ',';
        firstMember = false;
        appendJsonString(out, key);
        out += ':';
    };
    for (auto it = element.cbegin(); it != element.cend(); ++it) {
        if (!layerWritten && layerKey < it.key()) {
            member(layerKey);
            appendJsonString(out, QLatin1String(layer));
            layerWritten = true;
        }
        if (std::find(std::begin(hidden), std::end(hidden), it.key()) != std::end(hidden))
            continue;
        member(it.key());
        appendJsonText(out, it.value());
    }
    if (!layerWritten) {
        member(layerKey);
        appendJsonString(out, QLatin1String(layer));
    }
    out += '}';
}

bool sameKey(const QString &key, const QString &prefix, const QString &id)
{
    return key.size() == prefix.size() + id.size() && key.startsWith(prefix) && QStringView(key).mid(prefix.size()) == id;
}

} // namespace

PatchBuilder::PatchBuilder()
{
    // Encoding a whole rebuilt screen is what a client waits for most: a few workers share it.
    m_workers.setMaxThreadCount(std::max(1, std::min(kMaxWorkers, QThread::idealThreadCount() - 1)));
}

QString PatchBuilder::message(const QString &channel, const ViewSnapshot &snapshot, bool full)
{
    // Snapshots of one batch share a view number; a number of 0 is shared with none.
    if (!m_encodedOnce || snapshot.viewId == 0 || snapshot.viewId != m_viewId)
        encode(snapshot);
    auto sent = m_sent.find(channel);
    if (sent == m_sent.end()) {
        sent = m_sent.insert(channel, Sent());
        full = true;
    }
    full = full || sent->keys != m_keys || sent->screenId != m_screenId;
    const QString text = full ? fullText() : deltaText(*sent);
    sent->viewId = m_viewId;
    sent->screenId = m_screenId;
    sent->keys = m_keys;
    sent->versions = m_versions;
    return text;
}

void PatchBuilder::encode(const ViewSnapshot &snapshot)
{
    if (m_encoded.size() > kMaxEncoded)
        m_encoded.clear();
    QStringList keys;
    keys.reserve(m_keys.size());
    m_pending.clear();
    m_pending.reserve(m_keys.size());
    QVector<int> rebuilt;
    collectLayer(snapshot.screen, "page", &keys, &rebuilt);
    collectLayer(snapshot.popup, "popup", &keys, &rebuilt);
    encodeRebuilt(rebuilt);
    m_texts.clear();
    m_versions.clear();
    m_texts.reserve(m_pending.size());
    m_versions.reserve(m_pending.size());
    // Freeing thousands of replaced views would delay the patch: a worker does it.
    auto replaced = std::make_shared<Replaced>();
    replaced->views.reserve(rebuilt.size());
    for (Pending &pending : m_pending) {
        Encoded &encoded = *pending.encoded;
        if (pending.rebuilt) {
            if (pending.changed) {
                replaced->texts.append(std::exchange(encoded.text, pending.text));
                encoded.version = ++m_nextVersion;
            }
            replaced->views.append(std::exchange(encoded.view, std::move(pending.element)));
        }
        m_texts.append(pending.rebuilt ? pending.text : encoded.text);
        m_versions.append(encoded.version);
    }
    m_pending.clear();
    if (!replaced->views.isEmpty())
        m_workers.start(QRunnable::create([replaced = std::move(replaced)]() mutable { replaced.reset(); }));
    // Keeping the list shared lets an unchanged layout compare in constant time.
    if (keys != m_keys)
        m_keys = keys;
    m_screenId = snapshot.screen.value(QStringLiteral("screenId")).toString();
    m_viewId = snapshot.viewId;
    m_encodedOnce = true;
    m_fullText.clear();
    m_deltas.clear();
}

void PatchBuilder::collectLayer(const QVariantMap &view, const char *layer, QStringList *keys, QVector<int> *rebuilt)
{
    const QString prefix = QLatin1String(layer) + QLatin1Char('/');
    const QString idKey = QStringLiteral("id");
    for (const QVariant &entry : view.value(QStringLiteral("elements")).toList()) {
        Pending pending;
        pending.element = entry.toMap();
        const QString id = pending.element.value(idKey).toString();
        // The layout seldom changes: the key at the same place is taken again, not built.
        const int at = keys->size();
        const QString key = at < m_keys.size() && sameKey(m_keys.at(at), prefix, id) ? m_keys.at(at) : prefix + id;
        // The hash's nodes stay where they are while others are added.
        pending.encoded = &m_encoded[key];
        pending.layer = layer;
        // The engine hands on an unchanged element as the same shared map; a
        // rebuilt one is encoded and compared as text.
        pending.rebuilt = pending.encoded->version == 0 || !pending.encoded->view.isSharedWith(pending.element);
        if (pending.rebuilt)
            rebuilt->append(m_pending.size());
        keys->append(key);
        m_pending.append(std::move(pending));
    }
}

void PatchBuilder::encodeRebuilt(const QVector<int> &rebuilt)
{
    // Each part reads the cache and writes only its own entries; the cache changes after all are done.
    auto encodePart = [this, &rebuilt](int from, int to) {
        // Written into a buffer that keeps its capacity: only a changed text is allocated.
        QByteArray scratch;
        scratch.reserve(1024);
        for (int n = from; n < to; ++n) {
            Pending &pending = m_pending[rebuilt.at(n)];
            scratch.resize(0);
            encodeElement(scratch, pending.element, pending.layer);
            pending.changed = pending.encoded->version == 0 || scratch != pending.encoded->text;
            pending.text = pending.changed ? QByteArray(scratch.constData(), scratch.size()) : pending.encoded->text;
        }
    };
    const int count = rebuilt.size();
    const int parts = std::min(m_workers.maxThreadCount(), count / kElementsPerWorker);
    if (parts <= 1) {
        encodePart(0, count);
        return;
    }
    // The gateway's thread only waits: the patch needs every part.
    QSemaphore done;
    for (int part = 0; part < parts; ++part) {
        const int from = count * part / parts;
        const int to = count * (part + 1) / parts;
        m_workers.start(QRunnable::create([&encodePart, &done, from, to]() {
            encodePart(from, to);
            done.release();
        }));
    }
    done.acquire(parts);
}

QString PatchBuilder::fullText()
{
    if (m_fullText.isNull()) {
        QVector<int> all(m_texts.size());
        std::iota(all.begin(), all.end(), 0);
        m_fullText = wrap(all, false);
    }
    return m_fullText;
}

QString PatchBuilder::deltaText(const Sent &sent)
{
    const auto known = m_deltas.constFind(sent.viewId);
    if (sent.viewId != 0 && known != m_deltas.constEnd())
        return *known;
    QVector<int> changed;
    for (int i = 0; i < m_versions.size(); ++i) {
        if (m_versions.at(i) != sent.versions.value(i))
            changed.append(i);
    }
    const QString text = wrap(changed, true);
    if (sent.viewId != 0)
        m_deltas.insert(sent.viewId, text);
    return text;
}

QString PatchBuilder::wrap(const QVector<int> &elements, bool delta) const
{
    int size = m_screenId.size() * 3 + 64;
    for (int i : elements)
        size += m_texts.at(i).size() + 1;
    QByteArray out;
    out.reserve(size);
    out += delta ? "{\"delta\":true,\"elements\":[" : "{\"elements\":[";
    for (int n = 0; n < elements.size(); ++n) {
        if (n > 0)
            out += ',';
        out += m_texts.at(elements.at(n));
    }
    out += "],\"screenId\":";
    appendJsonString(out, m_screenId);
    out += ",\"t\":\"patch\"}";
    return QString::fromUtf8(out);
}

} // namespace Hmi
