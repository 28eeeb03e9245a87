/*
 * Compares tool names loosely and strips mention tags from text, using one pattern that is built
 * on first use and then shared.
 */
#include "AgentV2Util.h"

#include <QRegularExpression>

namespace AgentV2Util {

bool isToolNamed(const QString &name, const char *wanted)
{
    return name.trimmed().compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

const QRegularExpression &mentionTagPattern()
{
    // Without the first alternative, "[[@a]]" would lose only its inner tag and leave "[]" behind.
    static const QRegularExpression pattern(QStringLiteral("\\[\\[@([^\\]]+)\\]\\]|\\[@([^\\]]+)\\]"));
    return pattern;
}

QString stripMentionTags(const QString &text)
{
    QString out = text;
    return out.remove(mentionTagPattern()).trimmed();
}

} // namespace AgentV2Util
