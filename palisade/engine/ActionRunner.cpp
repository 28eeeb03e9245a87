/*
 * Turns the action records of an element into tag writes, navigation, scripts and logins.
 * runEventList picks the actions that belong to an event and hands each to runAction, which
 * dispatches on the command; toggle and add read the current value from the tag bus and, like a
 * plain write, finish in write(). Script actions go through runScript, which sets currentEvent for
 * the duration of the script, so that an action run from within it is judged by the script's
 * event. Each step reports success as a bool, and a bound callback's answer is final: a false does
 * not lead on to the fallback.
 */
#include "ActionRunner.h"
#include "Navigator.h"
#include <palisade/tagbus/TagBus.h>

#include <palisade/providers/TagProvider.h>
#include <palisade/shell/PackIndex.h>
#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/script/ScriptAnalyzer.h>
#include <hmi-schema/script/ScriptLibrary.h>

#include <cmath>

namespace Hmi {

namespace {

// A blank event counts as the fallback, so an action stored without an event runs on a click. The
// comparison that follows is still case-sensitive.
QString eventOr(const QString &event, const char *fallback)
{
    const QString t = event.trimmed();
    return t.isEmpty() ? QLatin1String(fallback) : t;
}

bool isNavigation(const QString &cmd)
{
    return cmd == QLatin1String("gotoScreen") || cmd == QLatin1String("openPopup") || cmd == QLatin1String("prevScreen")
           || cmd == QLatin1String("closePopup");
}

double textNumber(const QString &text)
{
    bool ok = false;
    const double x = text.trimmed().toDouble(&ok);
    return ok ? x : 0.0;
}

} // namespace

bool toggleTruth(const QVariant &value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool();
    // Texts are matched by word, not by number: the text "2" is false, whereas the number 2 is
    // true.
    if (value.type() == QVariant::String) {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("on");
    }
    const double x = value.toDouble();
    // NaN counts as true, so a toggle turns it to false. A value that cannot be converted gives 0
    // and reads as false.
    return std::isnan(x) || x != 0;
}

double addOperand(const QVariant &value)
{
    if (value.type() == QVariant::String)
        return textNumber(value.toString());
    return value.toDouble();
}

// Runs the matching actions in stored order and returns true if at least one succeeded. A failed
// action does not stop the ones after it.
bool ActionRunner::runEventList(const QString &ch, const Element &element, const QString &event)
{
    const QString ev = eventOr(event, "click");
    bool any = false;
    for (const Action &action : element.actions) {
        if (eventOr(action.event, "click") != ev)
            continue;
        // A momentary action reacts to a click only; for other events it is passed over here
        // without counting as a failure.
        if (action.cmd == QLatin1String("momentary") && (ev != QLatin1String("click") || skipMomentary))
            continue;
        // The result is taken before it is merged into any. Calling runAction inside the || would
        // skip the remaining actions after the first success.
        const bool r = runAction(ch, action, &element);
        any = any || r;
        // After a successful change of screen or popup the rest of the list is dropped. If the
        // navigation fails, the following actions still run.
        if (r && isNavigation(action.cmd))
            break;
    }
    return any;
}

bool ActionRunner::runAction(const QString &ch, const Action &action, const Element *element)
{
    // toggle and add read the tag bus through this member, so it must be set before either is
    // called.
    channel = ch;
    const QString cmd = action.cmd.trimmed();
    // A running script's event outranks the action's own, so an add made from an onOpen script is
    // refused below even if the action itself says click.
    QString ev = currentEvent.trimmed();
    if (ev.isEmpty())
        ev = eventOr(action.event, "click");
    // These commands build on the current value, so each opening or closing would change the tag
    // once more. A plain write gives the same result however often it is repeated and stays
    // allowed.
    if ((ev == QLatin1String("onOpen") || ev == QLatin1String("onClose"))
        && (cmd == QLatin1String("add") || cmd == QLatin1String("sub") || cmd == QLatin1String("toggle"))) {
        logWarn(QStringLiteral("SCR-040 non-idempotent '%1' is forbidden in %2").arg(cmd, ev));
        return false;
    }
    if (cmd == QLatin1String("write"))
        return !action.var.isEmpty() && write(action.var, action.value);
    if (cmd == QLatin1String("toggle"))
        return toggle(action.var);
    if (cmd == QLatin1String("add") || cmd == QLatin1String("sub")) {
        // Without a value the step is 1. With the text "5", add passes 5 and sub passes -5 to the
        // same function.
        const double delta = action.value.isValid() ? addOperand(action.value) : 1.0;
        return add(action.var, cmd == QLatin1String("sub") ? -delta : delta, element);
    }
    if (cmd == QLatin1String("gotoScreen"))
        return onGotoScreen ? onGotoScreen(ch, action.screenId)
                            : navigator && navigator->gotoScreen(ch, action.screenId);
    if (cmd == QLatin1String("openPopup"))
        return onOpenPopup ? onOpenPopup(ch, action.screenId) : navigator && navigator->openPopup(ch, action.screenId);
    if (cmd == QLatin1String("prevScreen"))
        return onPrevScreen ? onPrevScreen(ch) : navigator && navigator->prevScreen(ch);
    if (cmd == QLatin1String("closePopup"))
        return onClosePopup ? onClosePopup(ch) : navigator && navigator->closePopup(ch);
    if (cmd == QLatin1String("script")) {
        const QString event = action.event.isEmpty() ? QStringLiteral("click") : action.event;
        QString source = action.value.toString();
        // A script id takes precedence over the inline source in value. Ids are compared trimmed
        // and without case, the first match wins, and without a pack each id counts as unknown.
        if (!action.scriptId.trimmed().isEmpty()) {
            const ScriptLibDef *lib = nullptr;
            if (pack) {
                for (const ScriptLibDef &candidate : pack->scriptLibraries) {
                    if (candidate.id.trimmed().compare(action.scriptId.trimmed(), Qt::CaseInsensitive) == 0) {
                        lib = &candidate;
                        break;
                    }
                }
            }
            if (!lib) {
                logWarn(QStringLiteral("SCR-092 unknown script library id '%1'").arg(action.scriptId));
                return false;
            }
            source = lib->source;
        }
        return runScript(ch, source, event, actionScreen, element ? element->id : QString());
    }
    if (cmd == QLatin1String("momentary")) {
        if (action.var.isEmpty())
            return false;
        if (onMomentaryClick)
            return onMomentaryClick(ch, action.var);
        // The fallback writes the press and the release back to back; if the first write fails,
        // the second is not attempted.
        return write(action.var, true) && write(action.var, false);
    }
    if (cmd == QLatin1String("login")) {
        if (!onLogin)
            return false;
        // With var set, var is the user and value the secret. Without it, value is the user and
        // the secret is left empty.
        const bool named = !action.var.isEmpty();
        return onLogin(named ? action.var : action.value.toString(), named ? action.value.toString() : QString());
    }
    if (cmd == QLatin1String("logout")) {
        if (!onLogout)
            return false;
        onLogout();
        return true;
    }
    logWarn(QStringLiteral("unknown cmd %1").arg(cmd));
    return false;
}

bool ActionRunner::runScript(const QString &ch, const QString &source, const QString &event, const QString &screenId,
                             const QString &elementId)
{
    channel = ch;
    // Saved and put back on both ways out, so a script started from within another leaves the
    // outer script's event in place.
    const QString saved = currentEvent;
    currentEvent = event.isEmpty() ? QStringLiteral("click") : event;
    if (!looksLikeJsSubset(source) || !onRunScript) {
        logWarn(QStringLiteral("script rejected (need JS subset)"));
        currentEvent = saved;
        return false;
    }
    const bool result = onRunScript(ch, source, currentEvent, screenId.isEmpty() ? actionScreen : screenId, elementId);
    currentEvent = saved;
    return result;
}

bool ActionRunner::write(const QString &tagId, const QVariant &value)
{
    if (tagId.isEmpty())
        return false;
    if (onWrite)
        return onWrite(tagId, value);
    return provider && provider->write(tagId, value);
}

bool ActionRunner::toggle(const QString &tagId)
{
    if (!tagBus || tagId.isEmpty())
        return false;
    // Writes a bool whatever type the tag had: 5 becomes false, the text "off" becomes true.
    return write(tagId, !toggleTruth(tagBus->value(tagId, channel).value));
}

bool ActionRunner::add(const QString &tagId, double delta, const Element *element)
{
    if (!tagBus || tagId.isEmpty())
        return false;
    // The limits apply only when an element is given. With 98 in the tag, a delta of 5 and a max
    // of 100, the written value is 100. The max is applied last, so it wins if min is greater than
    // max.
    double v = addOperand(tagBus->value(tagId, channel).value) + delta;
    if (element) {
        if (element->props.contains(QStringLiteral("min")))
            v = qMax(v, addOperand(element->props.value(QStringLiteral("min"))));
        if (element->props.contains(QStringLiteral("max")))
            v = qMin(v, addOperand(element->props.value(QStringLiteral("max"))));
    }
    return write(tagId, v);
}

} // namespace Hmi
