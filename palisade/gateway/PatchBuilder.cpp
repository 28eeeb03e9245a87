#include "PatchBuilder.h"

#include <foundation/json/JsonText.h>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace Hmi {

namespace {

// Encodings kept at most before they are dropped and built again.
constexpr int kMaxEncoded = 200000;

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

} // namespace

PatchBuilder::PatchBuilder()
{
    m_scratch.reserve(1024);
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
    m_texts.clear();
    m_versions.clear();
    encodeLayer(snapshot.screen, "page", &keys);
    encodeLayer(snapshot.popup, "popup", &keys);
    // Keeping the list shared lets an unchanged layout compare in constant time.
    if (keys != m_keys)
        m_keys = keys;
    m_screenId = snapshot.screen.value(QStringLiteral("screenId")).toString();
    m_viewId = snapshot.viewId;
    m_encodedOnce = true;
    m_fullText.clear();
    m_deltas.clear();
}

void PatchBuilder::encodeLayer(const QVariantMap &view, const char *layer, QStringList *keys)
{
    const QString prefix = QLatin1String(layer) + QLatin1Char('/');
    const QString idKey = QStringLiteral("id");
    for (const QVariant &entry : view.value(QStringLiteral("elements")).toList()) {
        const QVariantMap element = entry.toMap();
        const QString key = prefix + element.value(idKey).toString();
        Encoded &encoded = m_encoded[key];
        // The engine hands on an unchanged element as the same shared map; a
        // rebuilt one is encoded and compared as text.
        if (encoded.version == 0 || !encoded.view.isSharedWith(element)) {
            // Written into a buffer that keeps its capacity: only a changed text is allocated.
            m_scratch.resize(0);
            encodeElement(m_scratch, element, layer);
            if (encoded.version == 0 || m_scratch != encoded.text) {
                encoded.text = QByteArray(m_scratch.constData(), m_scratch.size());
                encoded.version = ++m_nextVersion;
            }
            encoded.view = element;
        }
        keys->append(key);
        m_texts.append(encoded.text);
        m_versions.append(encoded.version);
    }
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
