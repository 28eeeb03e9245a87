/*
 * Turns the logic_st text of a JSON object into IL lines and has the scene rebuild its network
 * from them. The precheck and the rebuild share one lowering routine, so a text the precheck
 * reports on is also refused by the rebuild. The scene is asked to change only after the whole
 * text has been lowered, which leaves it untouched by a half-understood text.
 */
#include "TestLadderAiBridge.h"

#include <ladder/LDScene.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
// "X0 AND NOT X1" into LD/LDI then AND/ANI lines.
bool lowerCondition(const QString &condition, QStringList &il)
{
    // An empty condition still yields one empty term, which the pattern below rejects. OR and
    // parentheses fail there too.
    const QStringList terms = condition.split(QRegularExpression(QStringLiteral("\\s+AND\\s+")));
    static const QRegularExpression term(QStringLiteral("^(NOT\\s+)?([A-Za-z_][A-Za-z0-9_]*)$"));
    for (int i = 0; i < terms.size(); ++i) {
        const QRegularExpressionMatch m = term.match(terms.at(i).trimmed());
        // Lines of earlier terms stay in il here; lower discards them by returning an empty list.
        if (!m.hasMatch())
            return false;
        const bool inverted = !m.captured(1).isEmpty();
        const QString op = i == 0 ? (inverted ? "LDI" : "LD") : (inverted ? "ANI" : "AND");
        il << op + QLatin1Char(' ') + m.captured(2);
    }
    return true;
}
} // namespace

QStringList TestLadderAiBridge::lower(const QString &logic, QStringList *problems)
{
    // Captures 1 to 3 belong to the IF form, 4 and 5 to the assignment. "Y0 := X0 AND NOT X1;"
    // becomes LD X0, ANI X1, OUT Y0.
    static const QRegularExpression statement(
        QStringLiteral("\\s*(?:IF\\s+(.+?)\\s+THEN\\s+MOV\\((\\w+),\\s*(\\w+)\\);\\s*END_IF;|(\\w+)\\s*:=\\s*([^;]+);)"));
    QStringList il;
    int at = 0;
    const QString text = logic.trimmed();
    while (at < text.size()) {
        // Anchored at the current position, so unsupported text is reported instead of being
        // skipped up to the next statement that fits.
        const QRegularExpressionMatch m =
            statement.match(text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
        if (!m.hasMatch()) {
            problems->append(QStringLiteral("unsupported statement: %1").arg(text.mid(at).trimmed()));
            return {};
        }
        const bool move = !m.captured(1).isEmpty();
        if (!lowerCondition(move ? m.captured(1) : m.captured(5), il)) {
            problems->append(QStringLiteral("unsupported condition: %1").arg(m.captured(0).trimmed()));
            return {};
        }
        il << (move ? QStringLiteral("MOV %1 %2").arg(m.captured(2), m.captured(3))
                    : QStringLiteral("OUT %1").arg(m.captured(4)));
        at = m.capturedEnd(0);
        while (at < text.size() && text.at(at).isSpace())
            ++at;
    }
    return il;
}

bool TestLadderAiBridge::rebuildNetworkFromAiJson(LDScene *scene, const QString &json, PLC *, QString *note)
{
    if (!scene) {
        *note = QStringLiteral("No ladder scene");
        return false;
    }
    if (!refuseRebuild.isEmpty()) {
        *note = refuseRebuild;
        return false;
    }
    if (scene->isReadOnly()) {
        *note = QStringLiteral("Current network is read-only");
        return false;
    }
    // Text that isn't a JSON object gives an empty object here and fails the key check below.
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    if (!object.contains(QStringLiteral("logic_st"))) {
        *note = QStringLiteral("JSON has neither LD AI logic_st nor Hybrid IR networks");
        return false;
    }
    QStringList problems;
    const QStringList il = lower(object.value(QStringLiteral("logic_st")).toString(), &problems);
    if (!problems.isEmpty()) {
        *note = QStringLiteral("LD-Safe ST parse error:\n") + problems.join(QLatin1Char('\n'));
        return false;
    }
    // A blank or non-string logic_st lowers to nothing without raising a problem, so it needs its
    // own refusal.
    if (il.isEmpty()) {
        *note = QStringLiteral("No elements produced from JSON");
        return false;
    }
    return scene->rebuildFromIl(il, note);
}

QStringList TestLadderAiBridge::ldSafePrecheck(const QString &logic)
{
    QStringList problems;
    lower(logic, &problems);
    return problems;
}

QStringList TestLadderAiBridge::aiLogicSkeleton(const QJsonObject &object)
{
    // Splits without parsing: "IF X0 THEN MOV(K5, D0); END_IF;" gives two entries, the second
    // being "END_IF".
    QStringList skeleton;
    for (const QString &s : object.value(QStringLiteral("logic_st")).toString().split(QLatin1Char(';')))
        if (!s.simplified().isEmpty())
            skeleton << s.simplified();
    return skeleton;
}
