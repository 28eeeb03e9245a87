/*
 * Carries the calls of a running script over to the engine, adding the channel, origin and
 * faceplate scope fixed when the run began. Tag writes and the language use the run's channel as
 * it is, while navigation goes through navigationChannel, which replaces an empty one. Navigation
 * is audited only when the engine reports that it took place. Without an engine, reads give 0.0
 * and the other calls change nothing, though log still writes its line.
 */
#include "EngineScriptHost.h"

#include "ActionRunner.h"
#include "Engine.h"

#include <palisade/shell/RuntimeLog.h>

namespace Hmi {

EngineScriptHost::EngineScriptHost(Engine *engine, const QString &channel, const QString &origin, const QString &scope)
    : engine(engine)
    , channel(channel)
    , origin(origin)
    , scope(scope)
{
}

// Task scripts run with an empty channel, so their screen changes and popups go to the "local"
// display.
QString EngineScriptHost::navigationChannel() const
{
    return channel.isEmpty() ? QStringLiteral("local") : channel;
}

QVariant EngineScriptHost::readTag(const QString &tag)
{
    return engine ? engine->scriptReadTag(tag) : QVariant(0.0);
}

void EngineScriptHost::writeTag(const QString &tag, const QVariant &value)
{
    if (engine)
        engine->scriptWriteTag(channel, tag, value);
}

void EngineScriptHost::toggleTag(const QString &tag)
{
    if (!engine)
        return;
    // An unknown tag has an empty definition id and skips the type check; its write still goes to
    // scriptWriteTag.
    const TagDef def = tagDefOf(engine->tagDefs(), tag);
    if (!def.id.isEmpty() && def.type.toUpper() != QLatin1String("BOOL")) {
        engine->writeRejected(tag, QStringLiteral("not BOOL"));
        return;
    }
    engine->scriptWriteTag(channel, tag, !toggleTruth(engine->scriptReadTag(tag)));
}

void EngineScriptHost::addTag(const QString &tag, double delta)
{
    if (!engine)
        return;
    const TagDef def = tagDefOf(engine->tagDefs(), tag);
    if (!def.id.isEmpty() && def.type != QLatin1String("INT") && def.type != QLatin1String("DINT")
        && def.type != QLatin1String("REAL")) {
        engine->writeRejected(tag, QStringLiteral("not numeric"));
        return;
    }
    // Read, add and write in one call: a tag holding 5 with a delta of -2 is written as 3.
    engine->scriptWriteTag(channel, tag, addOperand(engine->scriptReadTag(tag)) + delta);
}

void EngineScriptHost::goTo(const QString &target)
{
    if (!engine)
        return;
    // The scope lets a reference be resolved from within its faceplate; one that resolves to
    // nothing is ignored.
    const QString id = engine->resolveScreenRef(target, scope);
    if (id.isEmpty())
        return;
    if (engine->gotoScreen(navigationChannel(), id))
        engine->audit(QStringLiteral("script_goto"), id, QString());
}

void EngineScriptHost::popup(const QString &popupId)
{
    if (engine && engine->openPopup(navigationChannel(), popupId))
        engine->audit(QStringLiteral("script_popup"), popupId, QString());
}

void EngineScriptHost::prev()
{
    if (engine && engine->prevScreen(navigationChannel()))
        engine->audit(QStringLiteral("script_prev"), navigationChannel(), QString());
}

void EngineScriptHost::closePopup()
{
    if (engine && engine->closePopup(navigationChannel()))
        engine->audit(QStringLiteral("script_closePopup"), navigationChannel(), QString());
}

QString EngineScriptHost::scopeLabel(const QString &scope)
{
    if (!scope.startsWith(QLatin1String("fp/")))
        return QString();
    const int i = scope.lastIndexOf(QLatin1Char('/'));
    // Cuts the last part only if a slash follows the one at index 2: "fp/pump1" has none and is
    // kept whole.
    return QStringLiteral("[%1] ").arg(i > 2 ? scope.left(i) : scope);
}

void EngineScriptHost::log(const QString &level, const QString &text)
{
    const QString lvl = level.trimmed().toLower();
    const QString message = scopeLabel(scope) + text;
    const QString line = origin + QLatin1Char(' ') + message;
    if (lvl == QLatin1String("error"))
        logError(line);
    else if (lvl == QLatin1String("warn") || lvl == QLatin1String("warning"))
        logWarn(line);
    else
        logInfo(line);
    // The audit gets the level as the script wrote it and the text without the origin.
    if (engine)
        engine->audit(QStringLiteral("script_log"), level, message);
}

void EngineScriptHost::ackAlarm(const QString &id)
{
    if (engine)
        engine->ackAlarmFromScript(id);
}

void EngineScriptHost::logout()
{
    if (engine)
        engine->logout();
}

void EngineScriptHost::setLanguage(const QString &code)
{
    if (engine)
        engine->setLanguage(channel, code);
}

} // namespace Hmi
