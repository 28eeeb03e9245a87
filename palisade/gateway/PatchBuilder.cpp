#include "PatchBuilder.h"

#include <foundation/json/JsonText.h>

#include <numeric>

namespace Hmi {

namespace {

// The web forms a snapshot carries, or for a view handed on without them, its maps encoded here.
ElementTexts textsOf(const QVariantMap &view, const ElementTexts &given)
{
    const QVariantList elements = view.value(QStringLiteral("elements")).toList();
    if (given.elements.size() == elements.size() && given.ids.size() == elements.size())
        return given;
    ElementTexts texts;
    texts.elements.reserve(elements.size());
    for (const QVariant &entry : elements) {
        const QVariantMap element = entry.toMap();
        texts.ids.append(element.value(QStringLiteral("id")).toString());
        texts.elements.append(elementText(element));
    }
    return texts;
}

bool sameText(const ElementText &a, const ElementText &b)
{
    return a.layerAt == b.layerAt && (a.json.isSharedWith(b.json) || a.json == b.json);
}

} // namespace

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
    full = full || sent->screenIds != m_screen.ids || sent->popupIds != m_popup.ids || sent->screenId != m_screenId;
    const QString text = full ? fullText() : deltaText(*sent);
    sent->viewId = m_viewId;
    sent->screenId = m_screenId;
    sent->screenIds = m_screen.ids;
    sent->popupIds = m_popup.ids;
    sent->versions = m_versions;
    return text;
}

void PatchBuilder::encode(const ViewSnapshot &snapshot)
{
    ElementTexts screen = textsOf(snapshot.screen, snapshot.screenTexts);
    ElementTexts popup = textsOf(snapshot.popup, snapshot.popupTexts);
    const bool sameLayout = m_encodedOnce && screen.ids == m_screen.ids && popup.ids == m_popup.ids;
    const QVector<quint64> versionsBefore = std::move(m_versions);
    m_versions = QVector<quint64>(screen.elements.size() + popup.elements.size());
    follow(screen, m_screen, 0, sameLayout, versionsBefore);
    follow(popup, m_popup, screen.elements.size(), sameLayout, versionsBefore);
    // Keeping the lists shared lets an unchanged layout compare in constant time.
    if (sameLayout) {
        screen.ids = m_screen.ids;
        popup.ids = m_popup.ids;
    }
    m_screen = std::move(screen);
    m_popup = std::move(popup);
    m_screenId = snapshot.screen.value(QStringLiteral("screenId")).toString();
    m_viewId = snapshot.viewId;
    m_encodedOnce = true;
    m_fullText.clear();
    m_deltas.clear();
}

void PatchBuilder::follow(const ElementTexts &now, const ElementTexts &before, int first, bool sameLayout,
                          const QVector<quint64> &versionsBefore)
{
    for (int i = 0; i < now.elements.size(); ++i) {
        const bool same = sameLayout && sameText(now.elements.at(i), before.elements.at(i));
        m_versions[first + i] = same ? versionsBefore.at(first + i) : ++m_nextVersion;
    }
}

QString PatchBuilder::fullText()
{
    if (m_fullText.isNull()) {
        QVector<int> all(m_versions.size());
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
    const int screenCount = m_screen.elements.size();
    const auto textAt = [&](int i) -> const ElementText & {
        return i < screenCount ? m_screen.elements.at(i) : m_popup.elements.at(i - screenCount);
    };
    int size = m_screenId.size() * 3 + 64;
    for (int i : elements)
        size += textAt(i).json.size() + 20;
    QByteArray out;
    out.reserve(size);
    out += delta ? "{\"delta\":true,\"elements\":[" : "{\"elements\":[";
    for (int n = 0; n < elements.size(); ++n) {
        if (n > 0)
            out += ',';
        const int i = elements.at(n);
        appendElementText(out, textAt(i), i < screenCount ? "page" : "popup");
    }
    out += "],\"screenId\":";
    appendJsonString(out, m_screenId);
    out += ",\"t\":\"patch\"}";
    return QString::fromUtf8(out);
}

} // namespace Hmi
