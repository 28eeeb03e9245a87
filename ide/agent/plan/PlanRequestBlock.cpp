/*
 * Supplies the request block in the interface language and recognises it in a message by its first
 * line, translated or English.
 */
#include "PlanRequestBlock.h"

#include <QCoreApplication>

namespace PlanRequestBlock {
namespace {

const char kContext[] = "AgentLoop";
// The macro only marks the literal for translation and leaves it English, which is what lets opens
// compare against the untranslated title.
const char *const kBlock = QT_TRANSLATE_NOOP(
    "AgentLoop", "[User request — authoritative for this PLAN]\nThis PLAN uses this section as the requirement source of "
                 "truth; [History narrative] is summary only and must not override this section.\n\n");

QString titleOf(const QString &block)
{
    const int end = block.indexOf(QLatin1Char('\n'));
    return end < 0 ? block : block.left(end);
}

} // namespace

QString text()
{
    return QCoreApplication::translate(kContext, kBlock);
}

QString title()
{
    return titleOf(text());
}

bool opens(const QString &messageText)
{
    // A conversation may hold requests written before the interface language changed.
    return messageText.contains(title()) || messageText.contains(titleOf(QString::fromUtf8(kBlock)));
}

} // namespace PlanRequestBlock
