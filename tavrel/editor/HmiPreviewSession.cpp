/*
 * Runs a project as a live preview: it keeps tag values as text, plays element actions and screen
 * scripts, and tracks the shown screen, the popup and the history. Operator input finds an
 * element, opens a notification batch and runs the matching actions, which write tags, navigate or
 * start a script. Scripts come back into the same session through PreviewScriptHost. Writes from
 * actions and scripts meet in writeTagValue(), which checks access, converts to the tag's type and
 * reports real changes. A depth counter bounds scripts that navigate again. Screens and tags are
 * looked up in the store, so setStore() has to come before start().
 */
#include "HmiPreviewSession.h"

#include "HmiOverlayIds.h"

#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/paint/HmiRenderer.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QCoreApplication>

#include <hmi-schema/HmiTagTypes.h>
#include <hmi-schema/script/ScriptLibrary.h>
#include <hmi-schema/script/ScriptRecords.h>
#include <hmi-schema/script/ScriptValue.h>

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

const QString kClick = QStringLiteral("click");
const QString kOnOpen = QStringLiteral("onOpen");
const QString kOnClose = QStringLiteral("onClose");

// Nested navigations through screen scripts: the operator's one and three more.
constexpr int kMaxNavDepth = 3;

// A blank event means a click, so an action saved without an event runs on click. The comparison
// that follows in runEventList() is case-sensitive: "Click" does not match "click".
QString eventName(const QString &event)
{
    const QString trimmed = event.trimmed();
    return trimmed.isEmpty() ? kClick : trimmed;
}

bool kindIs(const HmiDocument &doc, const char *kind)
{
    return doc.kind.trimmed().compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
}

// Covers the number types this code produces itself. Another type, such as an unsigned int, is not
// matched, and formatValue() then needs a numeric tag to format it as a number.
bool isNumericVariant(const QVariant &value)
{
    const int type = value.userType();
    return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
}

// A text that reads as a boolean or a number becomes one; others stay text.
QVariant textAsValue(const QString &text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? QVariant(number) : QVariant(text);
}

// A JSON string goes through textAsValue(), so "5" and 5 both give the number 5. Null, arrays and
// objects fall through to Qt's own conversion.
QVariant actionValue(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return textAsValue(value.toString());
    return value.toVariant();
}

// Collects the variables whatever event the action names, because press, release and leaving a
// screen drive them without looking at the event.
QStringList momentaryVars(const HmiElement &element)
{
    QStringList vars;
    for (const HmiAction &action : element.actions) {
        if (action.cmd == QLatin1String("momentary") && !action.var.isEmpty())
            vars << action.var;
    }
    return vars;
}

// After one of these succeeds, another screen or popup state is in place, so runEventList() drops
// the rest of the list that belonged to the old one.
bool endsEventList(const QString &cmd)
{
    return cmd == QLatin1String("gotoScreen") || cmd == QLatin1String("openPopup")
        || cmd == QLatin1String("prevScreen") || cmd == QLatin1String("closePopup");
}

} // namespace

// One notification batch: a single valuesChanged at the outermost close.
class HmiPreviewSession::Batch
{
public:
    explicit Batch(HmiPreviewSession *session) : m_session(session) { m_session->beginNotifyBatch(); }
    // Closing in the destructor keeps the depth balanced on early returns too, such as the one
    // goTo() makes inside its batch when the target is already shown.
    ~Batch() { m_session->endNotifyBatch(); }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    HmiPreviewSession *m_session;
};

// One level of navigation; refused past the nesting bound so that screen
// scripts navigating from their own onOpen cannot recurse without end.
class HmiPreviewSession::NavScope
{
public:
    explicit NavScope(HmiPreviewSession *session) : m_session(session)
    {
        // The operator's call enters at depth 0 and nested ones at 1, 2 and 3; a fifth finds 4 > 3
        // and is refused.
        if (m_session->navDepth > kMaxNavDepth)
            return;
        ++m_session->navDepth;
        m_entered = true;
    }
    ~NavScope()
    {
        // A refused scope did not raise the counter and must not lower it, or the bound would
        // drift upwards with each refusal.
        if (m_entered)
            m_session->navDepth = std::max(0, m_session->navDepth - 1);
    }
    bool entered() const { return m_entered; }
    NavScope(const NavScope &) = delete;
    NavScope &operator=(const NavScope &) = delete;

private:
    HmiPreviewSession *m_session;
    bool m_entered = false;
};

// ---------------------------------------------------------------- script host

QVariant PreviewScriptHost::readTag(const QString &id)
{
    return session ? session->readTagValue(id) : QVariant(0.0);
}

void PreviewScriptHost::writeTag(const QString &id, const QVariant &value)
{
    if (session)
        session->writeTagValue(id, value, true);
}

// A known tag of another type is left alone; without this test a number would be overwritten with
// a boolean. The access check is left to writeTagValue(), as the write is marked as coming from a
// script.
void PreviewScriptHost::toggleTag(const QString &id)
{
    if (!session)
        return;
    const HmiTag *tag = session->tagFor(id);
    if (tag && tag->type.toUpper() != QLatin1String("BOOL"))
        return;
    session->writeTagValue(id, !Hmi::toBool(session->readTagValue(id)), true);
}

void PreviewScriptHost::addTag(const QString &id, double delta) { if (session) session->addTagValue(id, delta); }

// The session's answer is dropped here and in the next calls, so a script is not told when the
// target is unknown or the nesting bound refuses it.
void PreviewScriptHost::goTo(const QString &screenId) { if (session) session->goTo(screenId); }

void PreviewScriptHost::popup(const QString &screenId) { if (session) session->openPopup(screenId); }

void PreviewScriptHost::prev() { if (session) session->prev(); }

void PreviewScriptHost::closePopup() { if (session) session->closePopup(); }

// Script log output is discarded in the preview.
void PreviewScriptHost::log(const QString &, const QString &) {}

void PreviewScriptHost::ackAlarm(const QString &id) { if (session) session->ackAlarm(id); }

void PreviewScriptHost::logout() { if (session) session->logout(); }

void PreviewScriptHost::setLanguage(const QString &code) { if (session) session->applyLanguage(code); }

// ---------------------------------------------------------------- set-up

HmiPreviewSession::HmiPreviewSession(QObject *parent) : QObject(parent), scriptHost(new PreviewScriptHost(this)) {}

HmiPreviewSession::~HmiPreviewSession()
{
    // stop() may still run onClose scripts, and these call into scriptHost, so the host is deleted
    // after it.
    stop();
    delete scriptHost;
}

void HmiPreviewSession::setStore(HmiProjectStore *store)
{
    projectStore = store;
    if (store) {
        // A blank startup language keeps the current one. The code is set directly, without
        // languageChanged, unlike in applyLanguage().
        const QString language = store->runtime().startupLanguage.trimmed();
        if (!language.isEmpty())
            languageCode = language;
    }
    seedTags();
}

void HmiPreviewSession::setCurrentUserId(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed == currentUserId)
        return;
    currentUserId = trimmed;
    if (notifyDepth > 0)
        notifyPending = true;
    emit valuesChanged();
}

// ---------------------------------------------------------------- notification

void HmiPreviewSession::beginNotifyBatch()
{
    ++notifyDepth;
}

// Outside a batch the signal goes out at once; inside one the change is just remembered until the
// outermost batch ends.
void HmiPreviewSession::notifyValues()
{
    if (notifyDepth <= 0)
        emit valuesChanged();
    else
        notifyPending = true;
}

void HmiPreviewSession::endNotifyBatch()
{
    if (notifyDepth < 0)
        return;
    // With two nested batches, a write at depth 2 sets notifyPending, the inner end goes from 2 to
    // 1 silently, and the outer end goes from 1 to 0 and emits once.
    if (notifyDepth > 0)
        --notifyDepth;
    if (notifyDepth == 0 && notifyPending) {
        // Cleared before the signal, so that a slot which writes a value in response raises a
        // notification of its own instead of having its flag wiped.
        notifyPending = false;
        emit valuesChanged();
    }
}

// ---------------------------------------------------------------- values

const HmiTag *HmiPreviewSession::tagFor(const QString &var) const
{
    if (!projectStore)
        return nullptr;
    // The first tag with the id wins if there are duplicates. The pointer leads into the store's
    // list and should not be held across a change of the store.
    for (const HmiTag &tag : projectStore->tags()) {
        if (tag.id == var)
            return &tag;
    }
    return nullptr;
}

// Produces the stored form of a value. It has to be the same for equal values, because
// writeTagValue() compares these texts to decide whether anything changed.
QString HmiPreviewSession::formatValue(const QString &var, const QVariant &value) const
{
    const HmiTag *tag = tagFor(var);
    const QString type = tag ? tag->type.toUpper() : QString();
    if (type == QLatin1String("BOOL") || value.userType() == QMetaType::Bool)
        return Hmi::toBool(value) ? QStringLiteral("true") : QStringLiteral("false");
    if (type == QLatin1String("STRING"))
        return value.toString();
    const bool isText = value.userType() == QMetaType::QString;
    if ((tag && hmiTagTypeIsNumeric(tag->type)) || isNumericVariant(value)) {
        const double number = isText ? value.toString().toDouble() : value.toDouble();
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is stored as "0.3", so such
        // noise does not count as a change.
        return QString::number(number, 'g', 15);
    }
    if (isText) {
        // For a variable without a known type, "True" and "TRUE" are folded to "true", the same
        // text a real boolean gives.
        const QString text = value.toString();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return text.toLower();
    }
    return value.toString();
}

// The counterpart of formatValue(): the tag's type decides how text is read, and textAsValue()
// guesses just when no known type applies. The text "12" stays text for a STRING tag and becomes
// 12 for a numeric one.
QVariant HmiPreviewSession::parseValue(const QString &var, const QString &text) const
{
    const HmiTag *tag = tagFor(var);
    const QString type = tag ? tag->type.toUpper() : QString();
    if (type == QLatin1String("BOOL"))
        return Hmi::toBool(text);
    if (type == QLatin1String("STRING"))
        return text;
    if (tag && hmiTagTypeIsNumeric(tag->type))
        return text.toDouble();
    return textAsValue(text);
}

bool HmiPreviewSession::clampWrite(const QString &var, const QVariant &value, QVariant *out) const
{
    const HmiTag *tag = tagFor(var);
    // A variable without a tag has no type or limits to apply, so its value passes unchanged and
    // can still be stored.
    if (!tag) {
        *out = value;
        return true;
    }
    const QString type = tag->type.toUpper();
    if (type == QLatin1String("BOOL")) {
        *out = Hmi::toBool(value);
    } else if (type == QLatin1String("STRING")) {
        *out = value.toString();
    } else if (hmiTagTypeIsNumeric(tag->type)) {
        // The panel's own holding of the number: what the preview shows is what the panel would hold.
        *out = Hmi::tagNumberWritten(tag->type, Hmi::toNumber(value), tag->hasMin, tag->min, tag->hasMax, tag->max,
                                     tag->decimals);
    } else {
        *out = value;
    }
    return true;
}

// Writes one value if the caller may. A refused write is silent, and so is one that changes
// nothing. Operator and script rights are separate: rw governs the first, scriptAccess the second.
void HmiPreviewSession::writeTagValue(const QString &var, const QVariant &value, bool fromScript)
{
    if (var.isEmpty())
        return;
    if (const HmiTag *tag = tagFor(var)) {
        if (fromScript) {
            // A script is stopped both by the denial rule for the tag and by plain "ro" access; rw
            // is not consulted on this path.
            if (Hmi::tagTypeIsScriptDenied(tag->type, tag->scriptAccess)
                || tag->scriptAccess.compare(QLatin1String("ro"), Qt::CaseInsensitive) == 0)
                return;
        } else if (tag->rw.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0) {
            return;
        }
    }
    QVariant clamped;
    clampWrite(var, value, &clamped);
    const QString text = formatValue(var, clamped);
    const auto it = tagValues.constFind(var);
    // A missing entry counts as empty text. QString treats null and empty as equal, so writing ""
    // to an unset variable stores nothing and sends no signal.
    const QString old = it == tagValues.constEnd() ? QString() : it.value();
    if (text == old)
        return;
    tagValues.insert(var, text);
    notifyValues();
}

void HmiPreviewSession::seedTags()
{
    if (!projectStore)
        return;
    // All start values are inserted under one batch, so listeners get one valuesChanged at the end
    // rather than one for each tag.
    Batch batch(this);
    for (const HmiTag &tag : projectStore->tags()) {
        // Values already held are kept, so start() can call this again without resetting what the
        // operator has set. Tags without an id cannot be addressed and are skipped.
        if (tag.id.isEmpty() || tagValues.contains(tag.id))
            continue;
        QVariant start = tag.init;
        if (!start.isValid()) {
            const QString type = tag.type.toUpper();
            if (type == QLatin1String("BOOL"))
                start = false;
            else if (type == QLatin1String("STRING"))
                start = QString();
            else
                start = 0;
        }
        // Inserted directly, not through writeTagValue(): a tag the operator may not write still
        // needs its start value. Without an init value a BOOL starts as "false" and a numeric tag
        // as "0".
        tagValues.insert(tag.id, formatValue(tag.id, start));
        notifyPending = true;
    }
}

void HmiPreviewSession::writeValue(const QString &var, const QString &text)
{
    // Parsing by type comes first, then the operator's right to write is checked, since the last
    // argument says this is no script.
    writeTagValue(var, parseValue(var, text), false);
}

void HmiPreviewSession::setValue(const QString &var, const QString &text)
{
    writeTagValue(var, parseValue(var, text), false);
}

void HmiPreviewSession::toggleBool(const QString &var)
{
    // The stored text is parsed before it is inverted: for a BOOL tag "true" becomes the boolean
    // true, is negated, and goes back as "false".
    writeTagValue(var, !Hmi::toBool(parseValue(var, tagValues.value(var))), false);
}

// The value as scripts see it: a boolean for a BOOL tag and a number otherwise. An unset variable
// without a tag reads as 0, because its empty text does not convert.
QVariant HmiPreviewSession::readTagValue(const QString &id) const
{
    const HmiTag *tag = tagFor(id);
    const QString type = tag ? tag->type.toUpper() : QString();
    // Denied tags read as neutral values: the run-time half of the analyser's denial.
    if (tag && Hmi::tagTypeIsScriptDenied(tag->type, tag->scriptAccess))
        return type == QLatin1String("BOOL") ? QVariant(false) : QVariant(0.0);
    // Scripts get 0.0 for a STRING tag, whatever text it holds; valueOf() gives the text itself.
    if (type == QLatin1String("STRING"))
        return 0.0;
    const QString text = tagValues.value(id);
    if (type == QLatin1String("BOOL"))
        return Hmi::toBool(text);
    return text.toDouble();
}

void HmiPreviewSession::addTagValue(const QString &id, double delta)
{
    const HmiTag *tag = tagFor(id);
    // A STRING tag reads as 0.0 here, so adding to it would replace its text with the bare delta.
    // A BOOL is let through and its sum becomes true or false again in clampWrite().
    if (tag && !hmiTagTypeIsNumeric(tag->type) && tag->type.toUpper() != QLatin1String("BOOL"))
        return;
    writeTagValue(id, Hmi::toNumber(readTagValue(id)) + delta, true);
}

// ---------------------------------------------------------------- elements

const HmiDocument *HmiPreviewSession::documentOf(const QString &screenId) const
{
    if (!projectStore || screenId.isEmpty())
        return nullptr;
    const auto it = projectStore->documents().constFind(screenId);
    return it == projectStore->documents().constEnd() ? nullptr : &it.value();
}

QString HmiPreviewSession::templateScreenOf(const QString &screenId) const
{
    const HmiDocument *doc = documentOf(screenId);
    return doc ? hmiResolveTemplateScreenId(*doc, projectStore->runtime()) : QString();
}

// Finds the element behind a display id and the document it belongs to. The element is copied out,
// so a caller can go on through its action list while those actions navigate.
bool HmiPreviewSession::findElement(const QString &elementId, HmiElement *element, QString *screenId) const
{
    if (!projectStore || elementId.isEmpty())
        return false;
    const auto search = [&](const QString &id, const QString &screen) {
        const HmiDocument *doc = documentOf(screen);
        const HmiElement *found = doc ? doc->elementById(id) : nullptr;
        if (!found)
            return false;
        *element = *found;
        *screenId = screen;
        return true;
    };
    const QString templateScreen = templateScreenOf(currentScreen);
    // A prefixed id is tried in its own document first: "pop/btn1" is looked up as "btn1" in the
    // popup, even if the current screen has a "btn1" too.
    if (elementId.startsWith(Hmi::popupElementPrefix())
        && search(Hmi::stripPopupElementId(elementId), popupScreen))
        return true;
    if (elementId.startsWith(Hmi::templateElementPrefix())
        && search(Hmi::stripTemplateElementId(elementId), templateScreen))
        return true;
    // Plain ids, and prefixed ones not found above, are tried without prefix on the screen, then
    // the popup, then the template, so the screen's own element wins when ids repeat.
    const QString own = Hmi::stripTemplateElementId(Hmi::stripPopupElementId(elementId));
    return search(own, currentScreen) || search(own, popupScreen) || search(own, templateScreen);
}

void HmiPreviewSession::writeMomentary(const QString &screenId, bool on)
{
    const HmiDocument *doc = documentOf(screenId);
    if (!doc)
        return;
    // A copy: a write never changes the documents, but the list must outlive this loop.
    const QVector<HmiElement> elements = doc->elements;
    for (const HmiElement &element : elements) {
        for (const QString &var : momentaryVars(element))
            writeTagValue(var, on, false);
    }
}

// Just switches the variables off; the elements' release actions do not run. A variable that is
// already off causes no notification.
void HmiPreviewSession::releaseAllMomentary()
{
    if (!projectStore)
        return;
    writeMomentary(currentScreen, false);
    writeMomentary(popupScreen, false);
}

// ---------------------------------------------------------------- operator input

bool HmiPreviewSession::runInput(const QString &elementId,
                                 const std::function<bool(const HmiElement &, const QString &)> &work)
{
    HmiElement element;
    QString screen;
    if (!findElement(elementId, &element, &screen))
        return false;
    lastElementId = element.id;
    Batch batch(this);
    return work(element, screen);
}

bool HmiPreviewSession::pressOrRelease(const QString &elementId, bool down)
{
    return runInput(elementId, [&](const HmiElement &element, const QString &screen) {
        const QStringList vars = momentaryVars(element);
        // Momentary variables are written before the event list, so a press script already reads
        // them as on and a release script as off.
        for (const QString &var : vars)
            writeTagValue(var, down, false);
        const bool ran = runEventList(element, down ? QStringLiteral("press") : QStringLiteral("release"), screen);
        // An element that has nothing but a momentary action still counts as having handled the
        // press.
        return ran || !vars.isEmpty();
    });
}

bool HmiPreviewSession::press(const QString &elementId)
{
    return pressOrRelease(elementId, true);
}

bool HmiPreviewSession::release(const QString &elementId)
{
    return pressOrRelease(elementId, false);
}

bool HmiPreviewSession::click(const QString &elementId)
{
    return runInput(elementId, [&](const HmiElement &element, const QString &screen) {
        return runEventList(element, kClick, screen);
    });
}

bool HmiPreviewSession::enter(const QString &elementId)
{
    return runInput(elementId, [&](const HmiElement &element, const QString &screen) {
        const bool entered = runEventList(element, QStringLiteral("enter"), screen);
        // Both results are taken before they are combined; writing them as one || expression would
        // skip valueChanged whenever enter had run something.
        const bool changed = runEventList(element, QStringLiteral("valueChanged"), screen);
        return entered || changed;
    });
}

bool HmiPreviewSession::select(const QString &elementId)
{
    return runInput(elementId, [&](const HmiElement &element, const QString &screen) {
        return runEventList(element, QStringLiteral("select"), screen);
    });
}

bool HmiPreviewSession::interact(const QString &elementId, const QPointF &pos)
{
    HmiElement element;
    QString screen;
    if (!findElement(elementId, &element, &screen))
        return false;
    // Set before the renderer is called, because it receives this session and may call
    // runPressClick() or runEvent(), which act on lastElementId.
    lastElementId = element.id;
    const HmiComponentInfo *info = componentCatalog ? componentCatalog->find(element.type) : nullptr;
    if (const HmiRenderer *renderer = hmiFindRenderer(info, element))
        return renderer->previewInteract(*this, element, pos);
    // Without a renderer the interaction counts as a press; the caller still has to send the
    // release.
    return press(elementId);
}

// ---------------------------------------------------------------- host operations

QString HmiPreviewSession::boundVar(const HmiElement &element, const QString &prop) const
{
    // The first binding of the property wins, and letter case is ignored. No match gives an empty
    // name, which writeTagValue() ignores.
    for (const HmiBinding &binding : element.bindings) {
        if (binding.prop.compare(prop, Qt::CaseInsensitive) == 0)
            return binding.var;
    }
    return QString();
}

QString HmiPreviewSession::valueOf(const QString &var) const
{
    return tagValues.value(var);
}

void HmiPreviewSession::runPressClick()
{
    if (!lastElementId.isEmpty())
        press(lastElementId);
}

// The flag is not used. An empty event runs the click actions, through eventName().
void HmiPreviewSession::runEvent(const QString &event, bool)
{
    if (lastElementId.isEmpty())
        return;
    HmiElement element;
    QString screen;
    if (!findElement(lastElementId, &element, &screen))
        return;
    Batch batch(this);
    runEventList(element, event, screen);
}

void HmiPreviewSession::gotoScreen(const QString &screenId)
{
    goTo(screenId);
}

void HmiPreviewSession::ackAlarm(const QString &alarmId)
{
    if (!alarmId.isEmpty())
        emit alarmAcked(alarmId);
}

// Just asks for a login; loggedIn() turns true once setCurrentUserId() is given an id that is not
// blank.
void HmiPreviewSession::login()
{
    emit loginRequested();
}

void HmiPreviewSession::logout()
{
    currentUserId.clear();
    emit logoutRequested();
}

bool HmiPreviewSession::loggedIn() const
{
    return !currentUserId.isEmpty();
}

QString HmiPreviewSession::promptInput(const QString &current, bool password)
{
    // A queued answer goes before the handler and is used once. Null means nothing is queued,
    // while an empty but non-null text is a queued answer and is returned as a null string.
    if (!queuedPrompt.isNull()) {
        const QString answer = queuedPrompt;
        queuedPrompt = QString();
        return answer.isEmpty() ? QString() : answer;
    }
    if (promptHandler)
        return promptHandler(current, password);
    // With neither an answer nor a handler the text stays as it is.
    return current;
}

QList<Hmi::NameValue> HmiPreviewSession::navItems() const
{
    QList<Hmi::NameValue> items;
    if (!projectStore)
        return items;
    for (const HmiNavItem &item : projectStore->nav().items)
        items.append(Hmi::NameValue{item.label, item.screenId});
    return items;
}

QList<HmiAlarmDef> HmiPreviewSession::alarmDefs() const
{
    QList<HmiAlarmDef> defs;
    if (projectStore) {
        for (const HmiAlarmDef &alarm : projectStore->alarms())
            defs.append(alarm);
    }
    return defs;
}

const HmiRecipe *HmiPreviewSession::findRecipe(const QString &recipeId) const
{
    if (!projectStore || recipeId.isEmpty())
        return nullptr;
    for (const HmiRecipe &recipe : projectStore->recipes()) {
        if (recipe.id == recipeId)
            return &recipe;
    }
    return nullptr;
}

// As the editor's own preview does: the recipe takes the current values of its variables.
void HmiPreviewSession::saveRecipe(const QString &recipeId)
{
    if (!projectStore || recipeId.isEmpty())
        return;
    const HmiApplied applied = projectStore->apply(
        {QCoreApplication::translate("HmiPreviewSession", "Save recipe %1").arg(recipeId), [&](HmiProjectEdit &edit) {
             for (HmiRecipe &recipe : edit.recipes()) {
                 if (recipe.id != recipeId)
                     continue;
                 QString refusal;
                 for (HmiRecipeParam &param : recipe.params) {
                     const auto it = tagValues.constFind(param.var);
                     // A parameter whose variable has no value in the preview keeps what the
                     // recipe already holds. The first value that does not fit its tag refuses the
                     // edit and ends the loop.
                     if (it != tagValues.constEnd()
                         && !hmiRecipeValueForTag(edit.project().tags(), it.value(), &param, &refusal)) {
                         edit.refuse(QCoreApplication::translate("HmiPreviewSession", "Not saved: %1.").arg(refusal));
                         return;
                     }
                 }
                 return;
             }
         }});
    if (!applied.taken())
        emit scriptFailed(applied.refusal);
}

void HmiPreviewSession::visitElements(const std::function<void(const HmiElement &)> &fn)
{
    if (!fn)
        return;
    const auto visitScreen = [&](const QString &screenId) {
        if (const HmiDocument *doc = documentOf(screenId)) {
            // The copy keeps the loop valid even if fn leads to a change of the document.
            const QVector<HmiElement> elements = doc->elements;
            for (const HmiElement &element : elements)
                fn(element);
        }
    };
    visitScreen(currentScreen);
    const QString templateScreen = templateScreenOf(currentScreen);
    // The template is visited after the screen, and not a second time when the screen is its own
    // template.
    if (!templateScreen.isEmpty() && templateScreen != currentScreen)
        visitScreen(templateScreen);
    visitScreen(popupScreen);
}

void HmiPreviewSession::applyLanguage(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || trimmed == languageCode)
        return;
    languageCode = trimmed;
    emit languageChanged(trimmed);
}

// ---------------------------------------------------------------- running

bool HmiPreviewSession::start(const QString &screenId)
{
    // Checked before anything else, so an unknown screen leaves a running session untouched.
    if (!documentOf(screenId))
        return false;
    // Starting the screen already on display succeeds without running its onOpen scripts again.
    if (isRunning && currentScreen == screenId)
        return true;
    // Closes the old run first, so that its onClose scripts still see their own screen and popup
    // before these are replaced.
    if (isRunning)
        stop();
    seedTags();
    isRunning = true;
    // The new screen is in place before its onOpen scripts run, since they may navigate and goTo()
    // compares with currentScreen and records it in the history.
    currentScreen = screenId;
    popupScreen.clear();
    history.clear();
    scriptError.clear();
    Batch batch(this);
    runScreenScripts(screenId, kOnOpen);
    return true;
}

void HmiPreviewSession::stop()
{
    if (!isRunning)
        return;
    {
        // This batch ends before isRunning is cleared, so a listener called by its closing signal
        // still finds the session running.
        Batch batch(this);
        dropPopup();
        if (!currentScreen.isEmpty())
            runScreenScripts(currentScreen, kOnClose);
        if (projectStore)
            writeMomentary(currentScreen, false);
    }
    // Cleared last: an onClose script that navigates sets isRunning to true again, and this line
    // still ends the run.
    isRunning = false;
}

// ---------------------------------------------------------------- navigation

// A screen script of the opened screen may already have navigated on; only
// the screen that stays on display is announced, so the editor ends where the
// session is.
void HmiPreviewSession::emitNavigated(const QString &screenId)
{
    if (currentScreen == screenId)
        emit navigateRequested(screenId);
}

void HmiPreviewSession::dropPopup()
{
    if (popupScreen.isEmpty())
        return;
    // A copy, because popupScreen can change while the popup's onClose scripts run. It is cleared
    // after them, so they can still reach the popup's elements.
    const QString popup = popupScreen;
    runScreenScripts(popup, kOnClose);
    popupScreen.clear();
    emit popupClosed();
}

void HmiPreviewSession::switchScreen(const QString &screenId, bool pushLeft)
{
    if (!currentScreen.isEmpty()) {
        // Comes before the change of screen, as it works on currentScreen, and before onClose, so
        // that those scripts read the released values.
        releaseAllMomentary();
        // Kept apart from currentScreen, which an onClose script can change by navigating; the
        // history must get the screen that was left.
        const QString left = currentScreen;
        runScreenScripts(left, kOnClose);
        // prev() passes false, so going back does not grow the history: after A, B, C it holds A
        // and B, and one step back shows B and leaves A.
        if (pushLeft)
            history.append(left);
    }
    currentScreen = screenId;
    // Navigation also starts a session that was not running, without a call of start().
    isRunning = true;
    runScreenScripts(screenId, kOnOpen);
}

bool HmiPreviewSession::goTo(const QString &screenId)
{
    const HmiDocument *doc = documentOf(screenId);
    if (!doc)
        return false;
    if (kindIs(*doc, "faceplate") || kindIs(*doc, "template"))
        return false;
    // Handed over before a NavScope is taken, so a popup reached through goTo() costs one nesting
    // level and not two.
    if (kindIs(*doc, "popup"))
        return openPopup(screenId);
    NavScope nav(this);
    if (!nav.entered())
        return false;
    {
        Batch batch(this);
        // The popup closes even when the target is the current screen; in that case this is all
        // that happens, with no scripts of the screen, no history entry and no navigateRequested.
        dropPopup();
        if (screenId == currentScreen)
            return true;
        switchScreen(screenId, true);
    }
    emitNavigated(screenId);
    return true;
}

bool HmiPreviewSession::openPopup(const QString &screenId)
{
    if (!documentOf(screenId))
        return false;
    NavScope nav(this);
    if (!nav.entered())
        return false;
    {
        Batch batch(this);
        // Another popup is closed with its onClose scripts first, as one popup is held at a time.
        // Opening the same one again runs onOpen without an onClose before it.
        if (!popupScreen.isEmpty() && popupScreen != screenId) {
            const QString other = popupScreen;
            runScreenScripts(other, kOnClose);
            emit popupClosed();
        }
        popupScreen = screenId;
        isRunning = true;
        runScreenScripts(screenId, kOnOpen);
    }
    // Sent after the batch, so when this call is the outermost one the new values are announced
    // before the popup is.
    emit popupOpened(screenId);
    return true;
}

bool HmiPreviewSession::closePopup()
{
    if (popupScreen.isEmpty())
        return false;
    NavScope nav(this);
    if (!nav.entered())
        return false;
    {
        Batch batch(this);
        const QString popup = popupScreen;
        runScreenScripts(popup, kOnClose);
        popupScreen.clear();
    }
    emit popupClosed();
    return true;
}

bool HmiPreviewSession::prev()
{
    // With a popup open, going back closes it and leaves screen and history alone.
    if (!popupScreen.isEmpty())
        return closePopup();
    if (history.isEmpty())
        return false;
    const QString entry = history.takeLast();
    if (!documentOf(entry))
        return false;
    NavScope nav(this);
    if (!nav.entered())
        return false;
    {
        Batch batch(this);
        switchScreen(entry, false);
    }
    emitNavigated(entry);
    return true;
}

// ---------------------------------------------------------------- actions and scripts

bool HmiPreviewSession::runEventList(const HmiElement &element, const QString &event, const QString &screenId)
{
    const QString name = eventName(event);
    bool result = false;
    for (const HmiAction &action : element.actions) {
        // Both sides go through eventName(), so a blank event on either counts as click.
        if (eventName(action.event) != name)
            continue;
        // On press and release pressOrRelease() has already written these variables, so the list
        // does not handle them again.
        if (action.cmd == QLatin1String("momentary") && name != kClick)
            continue;
        // A failed action does not stop the list: when gotoScreen finds no screen, the actions
        // after it still run.
        if (!runAction(action, &element, name, screenId))
            continue;
        result = true;
        if (endsEventList(action.cmd.trimmed()))
            return true;
    }
    return result;
}

// Runs one action. True means the command was carried out, not that a value changed: a write to a
// tag the operator may not write also returns true. An unknown command returns false.
bool HmiPreviewSession::runAction(const HmiAction &action, const HmiElement *element, const QString &event,
                                  const QString &screenId)
{
    const QString cmd = action.cmd.trimmed();
    const QString name = eventName(event);
    const bool screenEvent = name == kOnOpen || name == kOnClose;
    // These commands build on the current value, so each opening or closing would shift it
    // further; write sets a fixed value and stays allowed.
    if (screenEvent && (cmd == QLatin1String("add") || cmd == QLatin1String("sub") || cmd == QLatin1String("toggle")))
        return false;
    if (cmd == QLatin1String("write")) {
        writeTagValue(action.var, actionValue(action.value), false);
        return true;
    }
    if (cmd == QLatin1String("toggle")) {
        toggleBool(action.var);
        return true;
    }
    if (cmd == QLatin1String("add") || cmd == QLatin1String("sub")) {
        // A missing or null value means a step of 1. With 5 stored, "sub" and the value "2" give 5
        // - 2, stored as "3" if the tag has no limits in the way.
        double step = 1;
        if (!action.value.isUndefined() && !action.value.isNull())
            step = Hmi::toNumber(actionValue(action.value));
        const double current = Hmi::toNumber(parseValue(action.var, tagValues.value(action.var)));
        writeTagValue(action.var, cmd == QLatin1String("add") ? current + step : current - step, false);
        return true;
    }
    if (cmd == QLatin1String("gotoScreen"))
        return goTo(action.screenId);
    if (cmd == QLatin1String("openPopup"))
        return openPopup(action.screenId);
    if (cmd == QLatin1String("prevScreen"))
        return prev();
    if (cmd == QLatin1String("closePopup"))
        return closePopup();
    if (cmd == QLatin1String("momentary")) {
        writeTagValue(action.var, true, false);
        return true;
    }
    if (cmd == QLatin1String("login")) {
        login();
        return true;
    }
    if (cmd == QLatin1String("logout")) {
        logout();
        return true;
    }
    if (cmd != QLatin1String("script"))
        return false;
    // The script runs for the document its element was found in, which can be the popup or
    // template and not the current screen.
    const QString scope = screenId.isEmpty() ? currentScreen : screenId;
    const QString inlineSource = action.value.toString();
    const QString source =
        projectStore ? projectStore->resolvedScriptSource(action.scriptId, inlineSource) : inlineSource;
    // A library id that yields no source is an error, whereas an empty inline script passes
    // runScript() as a success with nothing to do.
    if (!action.scriptId.trimmed().isEmpty() && source.isEmpty()) {
        failScript(QStringLiteral("SCR-092 unknown script library id"));
        return false;
    }
    return runScript(source, name, scope, element ? element->id : QString(),
                     action.scriptId.isEmpty() ? name : action.scriptId);
}

void HmiPreviewSession::runScreenScripts(const QString &screenId, const QString &event)
{
    const HmiDocument *doc = documentOf(screenId);
    if (!doc)
        return;
    // Copies: a script may navigate, and the lists must stay whole meanwhile.
    QVector<HmiScript> scripts;
    const QString templateScreen = hmiResolveTemplateScreenId(*doc, projectStore->runtime());
    // Template scripts come before the screen's own, so the screen can override what they set.
    // Both run under the id of the opened screen.
    if (const HmiDocument *tpl = documentOf(templateScreen)) {
        if (kindIs(*tpl, "template"))
            scripts += tpl->scripts;
    }
    scripts += doc->scripts;
    for (const HmiScript &script : qAsConst(scripts)) {
        // Compared exactly, without the trimming and the click default that element actions get.
        if (script.event != event)
            continue;
        // The result is ignored: a script that fails is reported and the next one still runs.
        runScript(projectStore->resolvedScriptSource(script.scriptId, script.source), event, screenId, QString(),
                  script.scriptId.isEmpty() ? script.id : script.scriptId);
    }
}

// Keeps the latest message in scriptError, which start() clears, and also signals it.
void HmiPreviewSession::failScript(const QString &message)
{
    scriptError = message;
    emit scriptFailed(message);
}

bool HmiPreviewSession::runScript(const QString &source, const QString &event, const QString &screenId,
                                  const QString &elementId, const QString &scriptName)
{
    // Nothing to run is a success, so an empty script neither reports an error nor makes its
    // action fail.
    if (source.trimmed().isEmpty())
        return true;
    if (!Hmi::looksLikeJsSubset(source)) {
        failScript(QStringLiteral("script rejected (need JS subset)"));
        return false;
    }
    Hmi::ScriptCtxSnapshot snapshot;
    // Fixed for the whole run: if the script navigates, the snapshot still names the screen it was
    // started for.
    snapshot.screenId = screenId;
    snapshot.elementId = elementId;
    snapshot.event = event;
    if (elementId.startsWith(Hmi::faceplateElementPrefix()))
        snapshot.instancePath = elementId;
    const Hmi::ScriptRunLimits limits;
    Hmi::HmiScriptRuntime runtime;
    const Hmi::ScriptRunResult result =
        runtime.run(source, snapshot, scriptHost, limits, makeAnalyzeContext(event, screenId, elementId, scriptName));
    if (result.ok)
        return true;
    // One failure gives one message: the first diagnostic if there are some, else the general
    // message of the result.
    failScript(result.diagnostics.isEmpty() ? result.message : Hmi::formatScriptDiag(result.diagnostics.first()));
    return false;
}

// The store's context, widened to every tag id and every screen document the
// preview can open.
Hmi::ScriptAnalyzeContext HmiPreviewSession::makeAnalyzeContext(const QString &event, const QString &screenId,
                                                                const QString &elementId,
                                                                const QString &scriptName) const
{
    // An empty project stands in when no store is set, so the code below needs no null checks.
    const HmiProjectStore none;
    const HmiProjectStore &project = projectStore ? *projectStore : none;
    Hmi::ScriptAnalyzeContext ctx = project.scriptAnalyzeContext(event, screenId, elementId, scriptName);
    for (const HmiTag &tag : project.tags()) {
        if (tag.id.isEmpty())
            continue;
        ctx.knownTags.insert(tag.id);
        // The same test as in readTagValue() and writeTagValue(), so analysis and run agree on
        // which tags are denied.
        if (Hmi::tagTypeIsScriptDenied(tag.type, tag.scriptAccess))
            ctx.deniedTags.insert(tag.id);
    }
    // Emptied first, so the set ends up with exactly the ids of the documents that exist.
    ctx.knownScreens.clear();
    for (auto it = project.documents().constBegin(); it != project.documents().constEnd(); ++it) {
        if (!it.key().isEmpty())
            ctx.knownScreens.insert(it.key());
    }
    const HmiDocument *doc = documentOf(screenId);
    // Placeholders are accepted just in a faceplate document; an unknown screen gives false.
    ctx.allowPlaceholders = doc && kindIs(*doc, "faceplate");
    return ctx;
}
