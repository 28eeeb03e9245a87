#pragma once

#include <hmi-schema/script/ScriptRecords.h>

#include <QString>
#include <QVariant>

#include <functional>

namespace Hmi {

class ITagProvider;
class Navigator;
class TagBus;
struct PackIndex;

// Runs the actions an element carries for one event. It reaches the engine
// only through its callbacks, which the engine binds to its own checked
// operations; an unbound callback falls back to the provider or navigator.
struct ActionRunner
{
    TagBus *tagBus = nullptr;
    ITagProvider *provider = nullptr;
    Navigator *navigator = nullptr;
    const PackIndex *pack = nullptr;
    std::function<bool(const QString &tagId, const QVariant &value)> onWrite;
    std::function<bool(const QString &user, const QString &secret)> onLogin;
    std::function<void()> onLogout;
    std::function<bool(const QString &channel, const QString &screenId)> onGotoScreen;
    std::function<bool(const QString &channel, const QString &popupId)> onOpenPopup;
    std::function<bool(const QString &channel)> onPrevScreen;
    std::function<bool(const QString &channel)> onClosePopup;
    std::function<bool(const QString &channel, const QString &source, const QString &event, const QString &screenId,
                       const QString &elementId)>
        onRunScript;
    // A click's momentary output: a press and its release in one.
    std::function<bool(const QString &channel, const QString &tagId)> onMomentaryClick;
    QString actionScreen;
    QString channel;
    QString currentEvent;
    // Set for a click that follows a press and release of the same element:
    // those already wrote its momentary tags, and the click must not turn them on again.
    bool skipMomentary = false;

    bool runEventList(const QString &channel, const Element &element, const QString &event);
    bool runAction(const QString &channel, const Action &action, const Element *element);
    bool runScript(const QString &channel, const QString &source, const QString &event, const QString &screenId,
                   const QString &elementId);
    bool write(const QString &tagId, const QVariant &value);
    bool toggle(const QString &tagId);
    bool add(const QString &tagId, double delta, const Element *element);
};

// The truth of a value as a toggle reads it: a text is true for "1", "true"
// and "on" (trimmed, any case); any other value when its number is not 0.
bool toggleTruth(const QVariant &value);
// A value as a number for add: texts parsed as decimals, 0 when they do not parse.
double addOperand(const QVariant &value);

} // namespace Hmi
