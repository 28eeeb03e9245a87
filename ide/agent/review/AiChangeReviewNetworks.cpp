/*
 * Builds lists of ladder networks from a backup document and from the live editor, aligns them and
 * turns the differences into coloured entries for display. Each network is reduced to a key by
 * computeNetworkKey, and diffNetworks compares nothing but these keys, so both lists need theirs
 * before they are aligned. The XML travels along untouched and ends up in the ReviewNetwork
 * entries that reviewNetworksFromDiff returns. List order matters throughout, because the
 * alignment keeps it.
 */
#include "AiChangeReviewNetworks.h"

#include <ladder/LDEditbaseForm.h>
#include <ladder/SimpleCells.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace AiChangeReviewDialog {

namespace {

// Beyond this many table cells the networks are paired by position.
constexpr qint64 maxAlignmentCells = 4000000;

// A DOM node belongs to its document, so a deep copy is imported and the source stays as it is.
// Indent -1 adds no whitespace, which keeps formatting out of keys that are built from this text.
QString compactXml(const QDomElement &element)
{
    QDomDocument single;
    single.appendChild(single.importNode(element, true));
    return single.toString(-1).trimmed();
}

NetworkItem itemFromElement(const QDomElement &element)
{
    NetworkItem item;
    item.label = element.attribute(QStringLiteral("network")).trimmed();
    item.xml = compactXml(element);
    return item;
}

// Free functions have no QObject context, so it is given by hand. It must equal the context in the
// QT_TRANSLATE_NOOP calls below, or the lookup falls back to the source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("AiChangeReviewDialog", text);
}

// The current label wins, because a network may have been relabelled while its key stayed the
// same.
NetworkDiffEntry pairEntry(const NetworkItem &before, const NetworkItem &after)
{
    NetworkDiffEntry entry;
    entry.kind = before.key == after.key ? NetworkDiffEntry::Unchanged : NetworkDiffEntry::Changed;
    entry.label = after.label.isEmpty() ? before.label : after.label;
    entry.before = before.xml;
    entry.after = after.xml;
    return entry;
}

// Handles the half-open ranges [a, p) and [b, q) between two matched networks. They are paired by
// position first and the surplus of the longer side follows: with 3 networks before and 1 after,
// the result is one pair and then two Removed entries.
void appendGap(QList<NetworkDiffEntry> &out, const QList<NetworkItem> &before, int a, int p,
               const QList<NetworkItem> &after, int b, int q)
{
    const int paired = std::min(p - a, q - b);
    for (int k = 0; k < paired; ++k)
        out.append(pairEntry(before.at(a + k), after.at(b + k)));
    for (int i = a + paired; i < p; ++i)
        out.append({NetworkDiffEntry::Removed, before.at(i).label, before.at(i).xml, QString()});
    for (int j = b + paired; j < q; ++j)
        out.append({NetworkDiffEntry::Added, after.at(j).label, QString(), after.at(j).xml});
}

} // namespace

// Returns an empty list when the document has no ldprogram element. Without an editor or a PLC the
// items come back with empty keys.
QList<NetworkItem> backupNetworkItems(const QDomDocument &document, ldeditsForm *editor, PLC *plc)
{
    QList<NetworkItem> items;
    QDomElement program = document.documentElement();
    if (program.tagName().compare(QLatin1String("ldprogram"), Qt::CaseInsensitive) != 0) {
        const QDomNodeList found = document.elementsByTagName(QStringLiteral("ldprogram"));
        program = found.isEmpty() ? QDomElement() : found.at(0).toElement();
    }
    if (program.isNull())
        return items;
    // Only direct children count, and they are taken in document order, which the alignment relies
    // on.
    for (QDomNode node = program.firstChild(); !node.isNull(); node = node.nextSibling())
        if (node.isElement() && node.nodeName() == QLatin1String("network"))
            items.append(itemFromElement(node.toElement()));
    if (!editor || !plc)
        return items;
    // Scratch networks of the live editor give the backed-up networks the
    // same logic text as the live ones; they announce no cursor moves.
    CursorMoveBlocker quiet;
    for (NetworkItem &item : items) {
        QDomDocument single;
        if (!single.setContent(item.xml) || single.documentElement().isNull())
            continue;
        // Made anew for each network and destroyed at the end of the pass, also when loading
        // fails, so none stays behind with the live editor. An item that cannot be loaded remains
        // in the list with an empty key.
        std::unique_ptr<LDEditbaseForm> scratch(new LDEditbaseForm(editor));
        scratch->setAttribute(Qt::WA_DontShowOnScreen);
        scratch->hide();
        if (!scratch->loadXml(single.documentElement()))
            continue;
        if (!item.label.isEmpty())
            scratch->setNetworkLabel(item.label);
        computeNetworkKey(item, scratch.get(), plc);
    }
    return items;
}

QList<NetworkItem> currentNetworkItems(ldeditsForm *editor)
{
    QList<NetworkItem> items;
    if (!editor)
        return items;
    PLC *plc = editor->targetPlc();
    for (LDEditbaseForm *network : editor->networkList()) {
        // Networks that are themselves part of a review display are not part of the program and
        // must not enter the comparison.
        if (!network || network->isReviewReadOnly())
            continue;
        // saveXml writes below a parent element, so a throwaway root receives the network and the
        // item is read back from there.
        QDomDocument scratch;
        QDomElement root = scratch.createElement(QStringLiteral("root"));
        scratch.appendChild(root);
        network->saveXml(scratch, root, false);
        NetworkItem item = itemFromElement(root.lastChildElement(QStringLiteral("network")));
        if (item.label.isEmpty())
            item.label = network->networkLabel();
        computeNetworkKey(item, network, plc);
        items.append(item);
    }
    return items;
}

// Prefers the logic text that the network yields for the PLC, so changes in the XML that leave
// logic and note alone do not count. Logic "a := b;" with the note "start" gives "a := b;", a line
// feed and "//note:start".
void computeNetworkKey(NetworkItem &item, LDEditbaseForm *network, PLC *plc)
{
    if (network && plc) {
        bool failed = false;
        const QString text = network->networkAiText(plc, &failed);
        if (!failed && !text.isEmpty()) {
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
            QString logic = document.isObject() ? document.object().value(QStringLiteral("logic_st")).toString() : QString();
            // Line endings are unified first, CRLF before a lone CR; the other order would turn
            // one CRLF into two line feeds.
            logic.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            logic.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            logic = logic.trimmed();
            const QString note = network->note().trimmed();
            item.key = note.isEmpty() ? logic : logic + QStringLiteral("\n//note:") + note;
            return;
        }
    }
    // Without a compiled network, its XML stands in, without what does not
    // change what it does (label, lock, build flag).
    QDomDocument document;
    if (!document.setContent(item.xml) || document.documentElement().isNull())
        return;
    QDomElement root = document.documentElement();
    for (const char *attribute : {"network", "lock", "UnBuild"})
        root.removeAttribute(QLatin1String(attribute));
    // The control character in front keeps a key made from XML apart from one made from logic
    // text.
    const QChar separator(0x1E);
    item.key = QString(separator) + QStringLiteral("XML") + separator + compactXml(root);
}

// Finds the longest common subsequence of the keys and fills the gaps between its members. For A B
// C against A X B C the pairs are (0,0), (1,2) and (2,3), so X is reported as Added and the rest
// as Unchanged.
QList<NetworkDiffEntry> diffNetworks(const QList<NetworkItem> &before, const QList<NetworkItem> &after)
{
    const int n = before.size();
    const int m = after.size();
    QList<NetworkDiffEntry> out;
    if (n == 0 && m == 0)
        return out;
    QList<QPair<int, int>> pairs;
    // The product is taken in 64 bits so that it cannot overflow int. Above the limit no pairs are
    // found, and the last appendGap call receives both whole lists.
    if (qint64(n + 1) * qint64(m + 1) <= maxAlignmentCells) {
        std::vector<int> table(size_t(n + 1) * size_t(m + 1), 0);
        auto L = [&](int i, int j) -> int & { return table[size_t(i) * size_t(m + 1) + size_t(j)]; };
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= m; ++j)
                L(i, j) = before.at(i - 1).key == after.at(j - 1).key ? L(i - 1, j - 1) + 1
                                                                      : std::max(L(i - 1, j), L(i, j - 1));
        int i = n;
        int j = m;
        // Walks back from the end of the table, hence the prepend. On a tie the later list steps
        // first: A B against B A keeps B and reports A as removed before it and added after it.
        while (i > 0 && j > 0) {
            if (before.at(i - 1).key == after.at(j - 1).key) {
                pairs.prepend({i - 1, j - 1});
                --i;
                --j;
            } else if (L(i, j - 1) < L(i - 1, j)) {
                --i;
            } else {
                --j;
            }
        }
    }
    int a = 0;
    int b = 0;
    for (const auto &pair : pairs) {
        appendGap(out, before, a, pair.first, after, b, pair.second);
        NetworkDiffEntry same = pairEntry(before.at(pair.first), after.at(pair.second));
        same.kind = NetworkDiffEntry::Unchanged;
        out.append(same);
        a = pair.first + 1;
        b = pair.second + 1;
    }
    // Covers what follows the last match, or everything when nothing matched.
    appendGap(out, before, a, n, after, b, m);
    return out;
}

// Unchanged networks yield nothing and a changed one yields two entries, before and then after.
// The prefixes keep the two apart although they share a label: "5" becomes "__ai_before_5" and
// "__ai_after_5".
QList<ReviewNetwork> reviewNetworksFromDiff(const QList<NetworkDiffEntry> &entries)
{
    const QColor beforeColour(255, 205, 210);
    const QColor afterColour(204, 222, 208);
    QList<ReviewNetwork> networks;
    for (const NetworkDiffEntry &entry : entries) {
        const bool changed = entry.kind == NetworkDiffEntry::Changed;
        if (changed || entry.kind == NetworkDiffEntry::Removed)
            networks.append({QStringLiteral("__ai_before_%1").arg(entry.label), entry.before,
                             (changed ? tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "%1 \u2014 before"))
                                      : tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "%1 \u2014 removed"))).arg(entry.label),
                             beforeColour});
        if (changed || entry.kind == NetworkDiffEntry::Added)
            networks.append({QStringLiteral("__ai_after_%1").arg(entry.label), entry.after,
                             (changed ? tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "%1 \u2014 after"))
                                      : tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "%1 \u2014 added"))).arg(entry.label),
                             afterColour});
    }
    return networks;
}

} // namespace AiChangeReviewDialog
