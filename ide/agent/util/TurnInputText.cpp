/*
 * Resolves the user's words in one order for both readers, which differ just in stripping tags
 * from the fallback texts. A blank value stored through withUserPlain counts as absent, so it
 * brings the fallback back instead of yielding an empty result.
 */
#include "TurnInputText.h"

#include <agent/AgentV2Util.h>

namespace {

QString userPlainOf(const TurnInput &input)
{
    return input.extras.value(QStringLiteral("user_plain")).toString().trimmed();
}

QString fallbackOrText(const TurnInput &input)
{
    return (input.plainText.trimmed().isEmpty() ? input.text : input.plainText).trimmed();
}

} // namespace

QString turnUserPlainText(const TurnInput &input)
{
    const QString userPlain = userPlainOf(input);
    return userPlain.isEmpty() ? fallbackOrText(input) : userPlain;
}

QString turnPlainText(const TurnInput &input)
{
    const QString userPlain = userPlainOf(input);
    return userPlain.isEmpty() ? AgentV2Util::stripMentionTags(fallbackOrText(input)) : userPlain;
}

TurnInput withUserPlain(const TurnInput &input, const QString &text)
{
    TurnInput copy = input;
    copy.extras.insert(QStringLiteral("user_plain"), text.trimmed());
    return copy;
}
