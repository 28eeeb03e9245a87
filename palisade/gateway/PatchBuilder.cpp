/*
 * Turns view snapshots into the JSON patch texts sent to each channel, keeping one encoded view
 * that the channels share. A message first brings that view up to date, stamping changed elements
 * with a running encoding number, then compares the stamps with the number the channel was last
 * served at. From this comes a full text, a delta, a size-bounded delta or nothing. Elements are
 * known by position, screen first and popup after, so a position holds only while the layout stays
 * the same. Trends a channel already holds may go as a step from the held form instead of whole.
 */
#include "PatchBuilder.h"

#include <foundation/json/JsonText.h>

#include <QSet>

#include <algorithm>
#include <numeric>

namespace Hmi {

namespace {

// The web forms a snapshot carries, or for a view handed on without them, its maps encoded here.
ElementTexts textsOf(const QVariantMap &view, const ElementTexts &given)
{
    // The given texts are used only when both their forms and their ids match the view's element
    // count; otherwise the element maps are encoded here.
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

// The shared-buffer test comes first because it settles unchanged elements without comparing their
// bytes.
bool sameText(const ElementText &a, const ElementText &b)
{
    return a.layerAt == b.layerAt && (a.json.isSharedWith(b.json) || a.json == b.json);
}

} // namespace

// Returns a null string when the channel already has everything. A budget of 0 sets no bound.
QString PatchBuilder::message(const QString &channel, const ViewSnapshot &snapshot, bool full, int budgetBytes)
{
    // Snapshots of one batch share a view number; a number of 0 is shared with none.
    if (!m_encodedOnce || snapshot.viewId == 0 || snapshot.viewId != m_viewId)
        encode(snapshot);
    auto sent = m_sent.find(channel);
    if (sent == m_sent.end()) {
        sent = m_sent.insert(channel, Sent());
        full = true;
    }
    // Any difference in the ids, their order or the screen makes the channel's positions
    // meaningless, so a delta could not be applied and the whole view goes.
    full = full || sent->screenIds != m_screen.ids || sent->popupIds != m_popup.ids || sent->screenId != m_screenId;
    // Owed entries are positions too, and the full text carries all of them anyway.
    if (full)
        sent->owed.clear();
    const bool owedBefore = !sent->owed.isEmpty();
    // A new size or colour changes no element, so it needs its own test; it then goes out as a
    // delta whose element list may be empty.
    const bool sameFrame = sent->screenWidth == m_screenWidth && sent->screenHeight == m_screenHeight
                           && sent->screenBackground == m_screenBackground;
    QString text;
    if (full) {
        text = fullText();
        sent->trends.clear();
        holdTrends(*sent, m_trends);
    } else if (!sameFrame || owedBefore || m_lastChangeAt > sent->encoded) {
        // A channel that is owed elements takes this way even without a budget: the left-out
        // changes are older than its encoding number, so only the owed list still knows them.
        if (budgetBytes > 0 || owedBefore) {
            text = boundedText(*sent, budgetBytes);
        } else {
            // The text is made before the held trends are updated, since its steps start from the
            // forms the channel holds until now.
            text = deltaText(*sent);
            QVector<int> changed;
            for (int i : qAsConst(m_trends)) {
                if (m_changedAt.at(i) > sent->encoded)
                    changed.append(i);
            }
            holdTrends(*sent, changed);
        }
    }
    // Moved on only after the text is made, because the text is cut by the previous number.
    sent->encoded = m_encoded;
    sent->screenWidth = m_screenWidth;
    sent->screenHeight = m_screenHeight;
    sent->screenBackground = m_screenBackground;
    sent->screenId = m_screenId;
    sent->screenIds = m_screen.ids;
    sent->popupIds = m_popup.ids;
    return text;
}

void PatchBuilder::encode(const ViewSnapshot &snapshot)
{
    const ElementTexts screen = textsOf(snapshot.screen, snapshot.screenTexts);
    const ElementTexts popup = textsOf(snapshot.popup, snapshot.popupTexts);
    const bool sameLayout = m_encodedOnce && screen.ids == m_screen.ids && popup.ids == m_popup.ids
                            && screen.elements.size() == m_screen.elements.size()
                            && popup.elements.size() == m_popup.elements.size();
    ++m_encoded;
    m_changedNow.clear();
    if (sameLayout) {
        follow(screen, m_screen, m_screenSource, 0);
        // Popup positions start after the last screen element.
        follow(popup, m_popup, m_popupSource, m_screen.elements.size());
    } else {
        // A new layout: every element is new.
        const auto take = [](const ElementTexts &from, ElementTexts &into, Source &source) {
            into.ids = from.ids;
            into.elements = from.elements;
            into.elements.detach();
            source = Source{from.serial, from.revision};
        };
        take(screen, m_screen, m_screenSource);
        take(popup, m_popup, m_popupSource);
        const int count = m_screen.elements.size() + m_popup.elements.size();
        // Every element gets the new number, so each one counts as changed for a channel served at
        // an earlier encoding.
        m_changedAt = QVector<quint64>(count, m_encoded);
        m_isTrend = QVector<bool>(count);
        m_changedNow.resize(count);
        std::iota(m_changedNow.begin(), m_changedNow.end(), 0);
    }
    if (!m_changedNow.isEmpty()) {
        m_lastChangeAt = m_encoded;
        for (int i : qAsConst(m_changedNow))
            m_isTrend[i] = isTrendForm(formAt(i).json);
        m_trends.clear();
        for (int i = 0; i < m_isTrend.size(); ++i) {
            if (m_isTrend.at(i))
                m_trends.append(i);
        }
    }
    m_screenId = snapshot.screen.value(QStringLiteral("screenId")).toString();
    m_screenWidth = snapshot.screen.value(QStringLiteral("width")).toInt();
    m_screenHeight = snapshot.screen.value(QStringLiteral("height")).toInt();
    m_screenBackground = snapshot.screen.value(QStringLiteral("background")).toString();
    m_viewId = snapshot.viewId;
    m_encodedOnce = true;
    // These texts and steps all lead to the view just replaced, so none may outlive it.
    m_fullText.clear();
    m_deltas.clear();
    m_steps.clear();
    forgetForms();
}

void PatchBuilder::changedAt(int position)
{
    m_changedAt[position] = m_encoded;
    m_changedNow.append(position);
}

// Needs the same element count on both sides, which the layout check in encode ensures. With
// revision 7 kept, 7 again changes nothing, 8 takes over just the listed changes, and 9 or another
// serial compares every element, as the list covers a single step.
void PatchBuilder::follow(const ElementTexts &now, ElementTexts &kept, Source &source, int first)
{
    const bool follows = now.serial != 0 && now.serial == source.serial
                         && (now.revision == source.revision || now.revision == source.revision + 1);
    if (follows) {
        if (now.revision == source.revision + 1) {
            for (int i : now.changed) {
                changedAt(first + i);
                kept.elements[i] = now.elements.at(i);
            }
        }
    } else {
        for (int i = 0; i < now.elements.size(); ++i) {
            if (sameText(now.elements.at(i), kept.elements.at(i)))
                continue;
            changedAt(first + i);
            kept.elements[i] = now.elements.at(i);
        }
    }
    source = Source{now.serial, now.revision};
}

QString PatchBuilder::fullText()
{
    if (m_fullText.isNull()) {
        QVector<int> all(m_changedAt.size());
        std::iota(all.begin(), all.end(), 0);
        m_fullText = wrap(all, false);
    }
    return m_fullText;
}

QVector<int> PatchBuilder::changedSince(quint64 encoded) const
{
    // For a channel served at 4 with the view now at 5, the last change list is the answer; one
    // served at 3 needs the scan for stamps 4 and 5.
    if (encoded + 1 == m_encoded)
        return m_changedNow;
    QVector<int> changed;
    for (int i = 0; i < m_changedAt.size(); ++i) {
        if (m_changedAt.at(i) > encoded)
            changed.append(i);
    }
    return changed;
}

QString PatchBuilder::deltaText(const Sent &sent)
{
    // Channels last served at the same encoding share one text. Bounded texts are not kept here,
    // as they depend on what each channel is owed.
    const auto known = m_deltas.constFind(sent.encoded);
    if (known != m_deltas.constEnd())
        return *known;
    const QVector<int> changed = changedSince(sent.encoded);
    const QString text = wrap(changed, true, false, trendSteps(changed, sent));
    m_deltas.insert(sent.encoded, text);
    return text;
}

QHash<int, ElementText> PatchBuilder::trendSteps(const QVector<int> &elements, const Sent &sent)
{
    QHash<int, ElementText> steps;
    for (int i : elements) {
        const auto held = sent.trends.constFind(i);
        if (!m_isTrend.at(i) || held == sent.trends.constEnd())
            continue;
        // Channels that hold the same form share its step.
        const QPair<int, quint64> from(i, held->at);
        auto step = m_steps.find(from);
        if (step == m_steps.end()) {
            ElementText text;
            text.json = trendStep(takenApart(i, held->at, held->form), takenApart(i, m_changedAt.at(i), formAt(i).json));
            step = m_steps.insert(from, text);
        }
        // An empty step means the element goes whole; the empty result is kept as well, so it is
        // not worked out again.
        if (!step->json.isEmpty())
            steps.insert(i, *step);
    }
    return steps;
}

void PatchBuilder::holdTrends(Sent &sent, const QVector<int> &elements) const
{
    for (int i : elements) {
        if (m_isTrend.at(i))
            sent.trends.insert(i, HeldTrend{m_changedAt.at(i), formAt(i).json});
    }
}

// A position and the number of its change name one form, so each is parsed once however many
// channels hold it.
const TrendForm &PatchBuilder::takenApart(int position, quint64 at, const QByteArray &form)
{
    const QPair<int, quint64> key(position, at);
    auto taken = m_taken.find(key);
    if (taken == m_taken.end())
        taken = m_taken.insert(key, trendForm(form));
    return *taken;
}

void PatchBuilder::forgetForms()
{
    // Kept are the current trend forms and those some channel still holds, as the next steps start
    // or end there.
    QSet<QPair<int, quint64>> kept;
    for (int i : qAsConst(m_trends))
        kept.insert(qMakePair(i, m_changedAt.at(i)));
    for (const Sent &sent : qAsConst(m_sent)) {
        for (auto held = sent.trends.cbegin(); held != sent.trends.cend(); ++held)
            kept.insert(qMakePair(held.key(), held->at));
    }
    for (auto it = m_taken.begin(); it != m_taken.end();)
        it = kept.contains(it.key()) ? std::next(it) : m_taken.erase(it);
}

const ElementText &PatchBuilder::formAt(int position) const
{
    const int screenCount = m_screen.elements.size();
    return position < screenCount ? m_screen.elements.at(position) : m_popup.elements.at(position - screenCount);
}

// With a budget of 100, owed sizes 30 and 40 and a latest change of 60: 30 is taken, 40 would make
// 70, over the half of 50, and stays owed, then 60 fits at 90.
QString PatchBuilder::boundedText(Sent &sent, int budgetBytes)
{
    // What was left out before takes up to half the budget, so that no change waits for ever behind
    // newer ones; the latest changes fill the rest.
    const QVector<int> owed = sent.owed;
    // Newest first, so that the budget left goes to the latest changes.
    QVector<int> latest = changedSince(sent.encoded);
    std::stable_sort(latest.begin(), latest.end(), [this](int a, int b) { return m_changedAt.at(a) > m_changedAt.at(b); });
    const auto sizeAt = [&](int i) { return formAt(i).json.size(); };
    QSet<int> taken;
    sent.owed.clear();
    qint64 size = 0;
    const auto take = [&](const QVector<int> &positions, qint64 bound) {
        for (int i : positions) {
            if (taken.contains(i))
                continue;
            // The first element is taken whatever its size, or one larger than the budget would
            // never go out. Smaller ones further on may still fit.
            if (budgetBytes > 0 && !taken.isEmpty() && size + sizeAt(i) > bound) {
                sent.owed.append(i);
                continue;
            }
            size += sizeAt(i);
            taken.insert(i);
        }
    };
    take(owed, budgetBytes / 2);
    take(latest, budgetBytes);
    // An element left out twice is owed once.
    QVector<int> unique;
    QSet<int> seen;
    // An element put off in the owed pass may have been taken in the second, under its larger
    // bound, so both sets are checked.
    for (int i : qAsConst(sent.owed)) {
        if (!taken.contains(i) && !seen.contains(i)) {
            seen.insert(i);
            unique.append(i);
        }
    }
    sent.owed = unique;
    QVector<int> elements(taken.cbegin(), taken.cend());
    // The set has no order of its own; sorting puts the elements back in view order, screen before
    // popup.
    std::sort(elements.begin(), elements.end());
    const QString text = wrap(elements, true, !sent.owed.isEmpty(), trendSteps(elements, sent));
    // Only elements really sent are recorded: a trend still owed keeps its older form as the start
    // of its later step.
    holdTrends(sent, elements);
    return text;
}

QString PatchBuilder::wrap(const QVector<int> &elements, bool delta, bool held, const QHash<int, ElementText> &steps) const
{
    const int screenCount = m_screen.elements.size();
    const auto textAt = [&](int i) -> const ElementText & {
        const auto step = steps.constFind(i);
        return step != steps.constEnd() ? *step : formAt(i);
    };
    // An estimate for the reservation only: a UTF-16 unit takes at most three bytes in UTF-8, and
    // the buffer grows if escapes need more.
    int size = (m_screenId.size() + m_screenBackground.size()) * 3 + 128;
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
    // The screen's own size, which the page fits into its display as the window does, and its colour.
    // Keys in the order of the JSON writer's, which sorts them.
    out += held ? "],\"held\":true,\"screenBackground\":" : "],\"screenBackground\":";
    appendJsonString(out, m_screenBackground);
    out += ",\"screenHeight\":" + QByteArray::number(m_screenHeight) + ",\"screenId\":";
    appendJsonString(out, m_screenId);
    out += ",\"screenWidth\":" + QByteArray::number(m_screenWidth) + ",\"t\":\"patch\"}";
    return QString::fromUtf8(out);
}

} // namespace Hmi
