/*
 * Parses and normalises the assistant's JSON documents: network names, logic and note texts, and
 * variable declarations. A document comes in two shapes, a "networks" array or a single network at
 * the top level, and the readers here accept both. Names are compared in their canonical
 * "Network_N" form, while the maps keep the trimmed name as written. The clean-up edits the
 * document in place and reports how many bindings it dropped, and the variable helpers run from
 * collecting texts through splitting them to joining the blocks.
 */
#include "LadderAiJson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>

// On failure `*number` is left as it was, so callers set their own default first.
bool parseNetworkNumber(const QString &name, int *number)
{
    if (!number)
        return false;
    // Anchored at both ends: " network_12 " is accepted after trimming, "Network_12a" is not.
    static const QRegularExpression pattern(QStringLiteral("^Network_(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(name.trimmed());
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok, 10);
    // `ok` is false when the digits overflow an int; zero is refused because numbering starts at
    // 1.
    if (!ok || value <= 0)
        return false;
    *number = value;
    return true;
}

// "network_007" becomes "Network_7"; a name that does not parse comes back unchanged, spaces
// included.
QString canonicalNetworkName(const QString &name)
{
    int number = 0;
    return parseNetworkNumber(name, &number) ? QStringLiteral("Network_%1").arg(number) : name;
}

bool networkNameLess(const QString &a, const QString &b)
{
    int na = 0;
    int nb = 0;
    const bool pa = parseNetworkNumber(a, &na);
    const bool pb = parseNetworkNumber(b, &nb);
    // Comparing numbers puts Network_2 before Network_10, which text order would reverse.
    // "Network_1" and "network_01" are equivalent here, neither being less.
    if (pa && pb)
        return na < nb;
    if (pa != pb)
        return pa;
    return a < b;
}

QMap<QString, QString> networkLogicMap(const QJsonObject &document)
{
    QMap<QString, QString> map;
    const QJsonArray networks = document.value(LdAiKey::networks).toArray();
    // The top-level logic is read only when the array is missing or empty. Within the array a
    // later entry replaces an earlier one of the same trimmed name.
    if (!networks.isEmpty()) {
        for (const QJsonValue &v : networks) {
            if (!v.isObject())
                continue;
            const QJsonObject n = v.toObject();
            const QString key = n.value(LdAiKey::network).toString().trimmed();
            if (!key.isEmpty())
                map.insert(key, n.value(LdAiKey::logic).toString());
        }
    } else if (document.contains(LdAiKey::logic)) {
        const QString key = document.value(LdAiKey::network).toString().trimmed();
        if (!key.isEmpty())
            map.insert(key, document.value(LdAiKey::logic).toString());
    }
    return map;
}

QMap<QString, QString> networkNoteMap(const QJsonObject &document)
{
    QMap<QString, QString> map;
    for (const QJsonValue &v : document.value(LdAiKey::networks).toArray()) {
        const QJsonObject n = v.toObject();
        const QString key = n.value(LdAiKey::network).toString().trimmed();
        // The key must be present, so an entry without a note stays out of the map while an
        // explicitly empty note gets in.
        if (v.isObject() && n.contains(LdAiKey::note) && !key.isEmpty())
            map.insert(key, n.value(LdAiKey::note).toString());
    }
    // Unlike the logic, a top-level note is read even beside an array, and being inserted last it
    // wins over an entry of the same name.
    const QString key = document.value(LdAiKey::network).toString().trimmed();
    if (document.contains(LdAiKey::note) && !key.isEmpty())
        map.insert(key, document.value(LdAiKey::note).toString());
    return map;
}

bool isNetworkValueChanged(const QMap<QString, QString> &old, const QString &canonicalName, const QString &text)
{
    // The map's keys are names as written, so each is canonicalised before the comparison; a
    // network not found counts as changed.
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        if (canonicalNetworkName(it.key()) == canonicalName)
            return it.value() != text;
    return true;
}

QString networkReadOnlyMessage(const QString &name)
{
    return QCoreApplication::translate("ldeditsForm", "network_read_only: %1 is read-only and cannot be modified")
        .arg(name);
}

QString cleanEmptyOutputBindings(const QString &text, int *count)
{
    // The lookahead leaves the closing delimiter in place: "F(a, Q => , R => X)" becomes "F(a, R
    // => X)".
    static const QRegularExpression afterComma(QStringLiteral(",\\s*[A-Za-z_][A-Za-z0-9_]*\\s*=>\\s*(?=[,);])"));
    static const QRegularExpression onlyArgument(QStringLiteral("\\(\\s*[A-Za-z_][A-Za-z0-9_]*\\s*=>\\s*(?=\\))"));
    static const QRegularExpression ownLine(
        QStringLiteral("(?:\\r?\\n)[ \\t]*[A-Za-z_][A-Za-z0-9_]*\\s*=>\\s*,[ \\t]*(?=\\r?\\n)"));
    QString result = text;
    int total = 0;
    // One removal can expose another: in "F(Q => , R => )" the first pattern leaves "F(Q => )",
    // the second then leaves "F()", and the count is 2. Passes repeat until one removes nothing,
    // with 32 as the upper bound.
    for (int pass = 0; pass < 32; ++pass) {
        int removed = 0;
        const struct
        {
            const QRegularExpression &pattern;
            const char *replacement;
        } steps[] = {{afterComma, ""}, {onlyArgument, "("}, {ownLine, "\n"}};
        for (const auto &step : steps) {
            // Matches are counted beforehand because QString::replace does not tell how many it
            // replaced.
            QRegularExpressionMatchIterator it = step.pattern.globalMatch(result);
            int found = 0;
            while (it.hasNext()) {
                it.next();
                ++found;
            }
            if (found) {
                result.replace(step.pattern, QLatin1String(step.replacement));
                removed += found;
            }
        }
        total += removed;
        if (removed == 0)
            break;
    }
    if (count)
        *count = total;
    return result;
}

int cleanNetworkLogicTexts(QJsonObject &document)
{
    int total = 0;
    const QString top = document.value(LdAiKey::logic).toString();
    if (!top.isEmpty()) {
        int n = 0;
        const QString cleaned = cleanEmptyOutputBindings(top, &n);
        if (n) {
            document.insert(LdAiKey::logic, cleaned);
            total += n;
        }
    }
    QJsonArray networks = document.value(LdAiKey::networks).toArray();
    bool changed = false;
    for (int i = 0; i < networks.size(); ++i) {
        QJsonObject n = networks.at(i).toObject();
        const QString logic = n.value(LdAiKey::logic).toString();
        if (!networks.at(i).isObject() || logic.isEmpty())
            continue;
        int count = 0;
        const QString cleaned = cleanEmptyOutputBindings(logic, &count);
        if (count) {
            n.insert(LdAiKey::logic, cleaned);
            // Qt's JSON values are copies, so an edited object must go back into the array, and
            // the array back into the document below.
            networks.replace(i, n);
            total += count;
            changed = true;
        }
    }
    if (changed)
        document.insert(LdAiKey::networks, networks);
    return total;
}

// The top-level text comes first, then the networks' texts in array order; blank ones are dropped.
QStringList collectVariablesSt(const QJsonObject &document)
{
    QStringList texts;
    const QString top = document.value(LdAiKey::variables).toString().trimmed();
    if (!top.isEmpty())
        texts << top;
    for (const QJsonValue &v : document.value(LdAiKey::networks).toArray()) {
        const QString text = v.toObject().value(LdAiKey::variables).toString().trimmed();
        if (v.isObject() && !text.isEmpty())
            texts << text;
    }
    return texts;
}

QStringList splitVarBlocks(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The lazy body ends at the first END_VAR, so two consecutive blocks give two matches instead
    // of one long one.
    static const QRegularExpression block(
        QStringLiteral("(?:VAR_(?:INPUT|OUTPUT|IN_OUT|TEMP|GLOBAL|CONSTANT)|VAR(?:\\s+(?:CONSTANT|RETAIN))*)\\s+.*?\\s*END_VAR"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList blocks;
    QRegularExpressionMatchIterator it = block.globalMatch(trimmed);
    while (it.hasNext()) {
        const QString b = it.next().captured(0).trimmed();
        if (!b.isEmpty())
            blocks << b;
    }
    // Bare declarations get a VAR block of their own: "a : BOOL;" is wrapped between VAR and
    // END_VAR lines.
    if (blocks.isEmpty())
        blocks << QStringLiteral("VAR\r\n") + trimmed + QStringLiteral("\r\nEND_VAR");
    return blocks;
}

QString joinVarBlocks(const QStringList &texts)
{
    QStringList blocks;
    // Each text is split separately, so bare declarations in one are still wrapped when another
    // already has blocks.
    for (const QString &t : texts)
        blocks += splitVarBlocks(t);
    return blocks.join(QStringLiteral("\r\n"));
}
