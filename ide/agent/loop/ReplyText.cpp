/*
 * Classifies and compares short reply texts without keeping state. replySimilarity compares its
 * arguments as given, so texts that should match despite different white space have to go through
 * normalizeReplyText first.
 */
#include "ReplyText.h"

#include <QSet>
#include <QStringList>

namespace ReplyText {

bool looksLikeQuestion(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (trimmed.contains(QLatin1Char('?')) || trimmed.contains(QChar(0xFF1F)))
        return true;
    static const QStringList phrases{
        QStringLiteral("请提供"), QStringLiteral("请指定"), QStringLiteral("请告知"), QStringLiteral("请说明"),
        QStringLiteral("请告诉"), QStringLiteral("请给出"), QStringLiteral("需要您"), QStringLiteral("需要你"),
    };
    for (const QString &phrase : phrases)
        if (trimmed.contains(phrase))
            return true;
    return false;
}

QString normalizeReplyText(const QString &text)
{
    return text.simplified().left(240);
}

namespace {

QSet<QString> bigrams(const QString &text)
{
    QSet<QString> out;
    // A set counts a repeated pair once: "aaaa" yields just "aa".
    for (int i = 0; i + 1 < text.size(); ++i)
        out.insert(text.mid(i, 2));
    return out;
}

} // namespace

double replySimilarity(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    if (a == b)
        return 1;
    // A single character has no pair to compare, so two different texts count as unlike when
    // either is that short.
    if (a.size() < 2 || b.size() < 2)
        return 0;
    const QSet<QString> left = bigrams(a);
    const QSet<QString> right = bigrams(b);
    int common = 0;
    for (const QString &pair : left)
        if (right.contains(pair))
            ++common;
    // Common pairs are in both sizes and are subtracted once. "abcd" and "abce" share ab and bc: 3
    // + 3 - 2 = 4, giving 0.5.
    const int unionSize = left.size() + right.size() - common;
    return unionSize >= 1 ? double(common) / unionSize : 0;
}

} // namespace ReplyText
