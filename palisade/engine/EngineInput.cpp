// Operator input on elements: clicks, value and text entry, scanning into
// tables, nudges, slides and momentary presses with the hold watchdog.

#include "Engine.h"

#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/PropertyTexts.h>
#include <hmi-schema/script/ScriptValue.h>

#include <QDateTime>
#include <QtNumeric>

#include <cmath>

namespace Hmi {

namespace {

// The longest a momentary press lasts without a sign of life. With a last heartbeat at 5000 ms,
// holdWatchdog keeps the hold at 5999 and ends it at 6000.
constexpr qint64 kHoldTimeoutMs = 1000;

bool isChoiceList(const QString &type)
{
    return type == QLatin1String("ComboBox") || type == QLatin1String("ListView") || type == QLatin1String("Roller");
}

// A click made up of these commands alone is still carried out on a read-only channel; one other
// command among the actions is enough to refuse it there.
bool isNavigationCmd(const QString &cmd)
{
    return cmd == QLatin1String("gotoScreen") || cmd == QLatin1String("prevScreen") || cmd == QLatin1String("openPopup")
           || cmd == QLatin1String("closePopup");
}

// The line breaks keep the parts apart: without a separator, "ab" with "c" and "a" with "bc" would
// give the same key.
QString releaseKey(const QString &channel, const QString &screenId, const QString &elementId)
{
    return channel + QLatin1Char('\n') + screenId + QLatin1Char('\n') + elementId;
}

QString actionEvent(const Action &action)
{
    const QString t = action.event.trimmed();
    return t.isEmpty() ? QStringLiteral("click") : t;
}

// On failure the target is left alone, so callers set their own starting value first and can test
// it afterwards.
bool parseDecimalInt(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

} // namespace

// The keys are what gets written to the tag; the labels are dropped. "1=Run, 2=Stop" gives "1" and
// "2", and an item without "=" is its own key. The "items" property is read only when "options" is
// empty.
QStringList optionKeys(const Element &element)
{
    QString text = element.props.value(QStringLiteral("options")).toString();
    if (text.isEmpty())
        text = element.props.value(QStringLiteral("items")).toString();
    QStringList keys;
    for (const QString &raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        const int eq = item.indexOf(QLatin1Char('='));
        keys.append(eq > 0 ? item.left(eq).trimmed() : item);
    }
    return keys;
}

// Characters outside the set are dropped, not replaced: "A-12" stays whole by default and becomes
// "A12" with charset "alnum". The default set is printable ASCII, including the space. A limit
// below 1 means 256, and 1024 is the ceiling. The limit counts the characters kept, not those
// read.
QString filterInputText(const QString &text, const QString &charset, int max)
{
    if (max < 1)
        max = 256;
    max = qMin(max, 1024);
    const bool alnum = charset.trimmed().toLower() == QLatin1String("alnum");
    QString out;
    for (const QChar c : text) {
        if (out.size() >= max)
            break;
        const ushort u = c.unicode();
        const bool keep = alnum ? ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
                                : (u >= 0x20 && u <= 0x7E);
        if (keep)
            out.append(c);
    }
    return out;
}

// The first binding of the property decides. An element without such a binding counts as true, so
// it is visible and enabled unless a binding says otherwise.
bool Engine::bindingTruth(const Element &element, const char *prop) const
{
    for (const Binding &b : element.bindings) {
        if (b.prop == QLatin1String(prop))
            return toBool(evalBinding(b));
    }
    return true;
}

// The common gate for operator input: the screen must be active on that channel, the element must
// exist in the composed screen, and its bindings must allow it. On failure the element may already
// have been filled in, so callers use it only after a true result. User level is checked
// separately through levelAllows.
bool Engine::findGatedElement(const QString &channel, const QString &screenId, const QString &elementId,
                              Element *element, bool checkVisible)
{
    if (!isScreenActive(channel, screenId) || !findElement(screenId, elementId, element))
        return false;
    return (!checkVisible || bindingTruth(*element, "visible")) && bindingTruth(*element, "enable");
}

bool Engine::levelAllows(const Element &element) const
{
    return effectiveLevel() >= elementMinLevel(element);
}

// Lends the event's tag and value to the script side through members for the length of the run.
// The old value is set by the caller beforehand and cleared here with the others, so it serves a
// single event and must be set again for the next.
bool Engine::runElementEvent(const QString &channel, const QString &screenId, const Element &element,
                             const QString &event, const QVariant &value)
{
    m_actions.actionScreen = screenId;
    m_eventTag = bindingVarFor(element, QStringLiteral("value"));
    m_eventValue = value;
    const bool result = m_actions.runEventList(channel, element, event);
    m_eventTag.clear();
    m_eventValue = QVariant();
    m_eventOldValue = QVariant();
    return result;
}

// Returns the first tag written by an action whose definition asks for confirmation, or an empty
// string. With clickOnly, momentary actions and those of other events are left out; click itself
// passes false and so considers them all.
QString Engine::confirmActionTag(const Element &element, bool clickOnly) const
{
    static const QStringList writing = {QStringLiteral("write"), QStringLiteral("toggle"), QStringLiteral("add"),
                                        QStringLiteral("sub"), QStringLiteral("momentary")};
    for (const Action &action : element.actions) {
        if (action.var.isEmpty() || !writing.contains(action.cmd) || !tagDefOf(m_tagDefs, action.var).confirmWrite)
            continue;
        if (!clickOnly || (action.cmd != QLatin1String("momentary") && actionEvent(action) == QLatin1String("click")))
            return action.var;
    }
    return QString();
}

bool Engine::inputAsksConfirmation(const Element &element) const
{
    if (!confirmActionTag(element, true).isEmpty())
        return true;
    for (const QString &tag : {bindingVarFor(element, QStringLiteral("value")), bindingVarFor(element, QStringLiteral("active"))}) {
        if (!tag.isEmpty() && tagDefOf(m_tagDefs, tag).confirmWrite)
            return true;
    }
    return false;
}

// True means the write must not go ahead, and the refusal has been logged. An empty tag needs no
// confirmation.
bool Engine::confirmationMissing(const QString &tag, bool confirmed) const
{
    if (confirmed || tag.isEmpty() || !tagDefOf(m_tagDefs, tag).confirmWrite)
        return false;
    logWarn(QStringLiteral("write %1 refused: not confirmed").arg(tag));
    return true;
}

// The tag a step or slide writes: the one bound to "value" if there is one, else that of the first
// suitable action. A slide accepts an action with any command, a step only add, sub or write.
QString Engine::stepTag(const Element &element, bool slide)
{
    const QString bound = bindingVarFor(element, QStringLiteral("value"));
    if (!bound.isEmpty())
        return bound;
    for (const Action &a : element.actions) {
        if (!a.var.isEmpty()
            && (slide || a.cmd == QLatin1String("add") || a.cmd == QLatin1String("sub") || a.cmd == QLatin1String("write")))
            return a.var;
    }
    return QString();
}

// Changes no tag; it leaves a log line and an audit entry under the channel that declined, which
// is why the current channel is set first.
bool Engine::declineInput(const QString &channel, const QString &screenId, const QString &elementId, const QString &kind)
{
    m_currentChannel = channel;
    logInfo(QStringLiteral("declined %1 of %2 on %3").arg(kind, elementId, screenId));
    audit(QStringLiteral("declined"), elementId, kind);
    return true;
}

// The checks run from cheap to specific: thread, element gate, level, confirmation, then read-only
// channel. A login panel is handled before the level check, so a user of any level can log out.
// After that an element with actions runs them, and one without falls back to the default
// behaviour of its type.
bool Engine::click(const QString &channel, const QString &screenId, const QString &elementId, bool confirmed)
{
    if (!onEngineThread("Engine::click"))
        return false;
    m_currentChannel = channel;
    Element element;
    if (!findGatedElement(channel, screenId, elementId, &element, true))
        return false;
    if (element.type == QLatin1String("LoginPanel")) {
        if (!m_session.loggedIn(Session::sideOf(channel)))
            return false;
        logout();
        return true;
    }
    if (!levelAllows(element))
        return false;
    if (toBool(element.props.value(QStringLiteral("confirm"))) && !confirmed)
        return false;
    // If no action asks for confirmation and there are none at all, the click would write the
    // bound tag directly, so that tag is checked instead: "value" for choice lists, "active" for
    // the rest.
    QString written = confirmActionTag(element, false);
    if (written.isEmpty() && element.actions.isEmpty())
        written = bindingVarFor(element, isChoiceList(element.type) ? QStringLiteral("value") : QStringLiteral("active"));
    if (confirmationMissing(written, confirmed))
        return false;
    // Stays true only when there is at least one action and all of them navigate. An element
    // without actions writes its bound tag, so it must not count as navigation.
    bool navOnly = !element.actions.isEmpty();
    for (const Action &action : element.actions)
        navOnly = navOnly && isNavigationCmd(action.cmd);
    if (!navOnly && isReadonlyChannel(channel))
        return false;
    const QString valueTag = bindingVarFor(element, QStringLiteral("value"));
    // The old value has to be read before cycleOption writes and the new one after it, so that the
    // select event sees both. The event runs even when nothing was cycled.
    const auto selectAfterCycle = [&](bool cycle) {
        m_eventOldValue = valueTag.isEmpty() ? QVariant() : readTag(valueTag).value;
        const bool c = cycle && cycleOption(element);
        const QVariant now = valueTag.isEmpty() ? QVariant() : readTag(valueTag).value;
        const bool s = runElementEvent(channel, screenId, element, QStringLiteral("select"), now);
        return c || s;
    };
    if (!element.actions.isEmpty()) {
        m_actions.actionScreen = screenId;
        // Taking the key out of the set both tells whether a momentary release came just before
        // and uses it up, so a later click is treated normally again. The flag applies to this one
        // run and is lowered straight after it.
        m_actions.skipMomentary = m_momentaryReleased.remove(releaseKey(channel, screenId, elementId));
        bool result = m_actions.runEventList(channel, element, QStringLiteral("click"));
        m_actions.skipMomentary = false;
        if (result && element.type == QLatin1String("RadioButton"))
            radioGroupSelect(screenId, element);
        if (isChoiceList(element.type)) {
            bool clickAction = false;
            for (const Action &action : element.actions)
                clickAction = clickAction || actionEvent(action) == QLatin1String("click");
            // A choice list whose actions belong to other events still reacts to a click by moving
            // on. A ListView runs its select event without advancing.
            if (!clickAction)
                result = selectAfterCycle(element.type != QLatin1String("ListView")) || result;
        }
        return result;
    }
    const QString active = bindingVarFor(element, QStringLiteral("active"));
    if (element.type == QLatin1String("Switch") || element.type == QLatin1String("ToggleButton")
        || element.type == QLatin1String("CheckBox"))
        return !active.isEmpty() && m_actions.toggle(active);
    if (element.type == QLatin1String("RadioButton")) {
        if (active.isEmpty())
            return false;
        m_actions.write(active, true);
        radioGroupSelect(screenId, element);
        return true;
    }
    if (element.type == QLatin1String("ComboBox") || element.type == QLatin1String("Roller"))
        return selectAfterCycle(true);
    return false;
}

// Clears the other buttons of the group on the composed screen, template and faceplate children
// included. A button bound to the same tag as the chosen one is passed over, as writing it false
// would undo the choice. An empty group name means the button stands alone.
void Engine::radioGroupSelect(const QString &screenId, const Element &element)
{
    const QString group = element.props.value(QStringLiteral("radioGroup")).toString();
    if (group.isEmpty())
        return;
    const QString mine = bindingVarFor(element, QStringLiteral("active"));
    for (const Element &other : effectiveElements(screenId)) {
        if (other.id == element.id || other.type != QLatin1String("RadioButton")
            || other.props.value(QStringLiteral("radioGroup")).toString() != group)
            continue;
        const QString t = bindingVarFor(other, QStringLiteral("active"));
        if (!t.isEmpty() && t != mine)
            m_actions.write(t, false);
    }
}

// Moves to the next key and wraps at the end: with keys A, B, C the value "B" leads to "C" and "C"
// to "A". A value that is no key but a valid index is read as one, so "1" also leads to "C".
// Anything else starts at the first key.
bool Engine::cycleOption(const Element &element)
{
    const QString t = bindingVarFor(element, QStringLiteral("value"));
    const QStringList keys = optionKeys(element);
    if (t.isEmpty() || keys.isEmpty())
        return false;
    const QString cur = readTag(t).value.toString();
    int next = 0;
    const int index = keys.indexOf(cur);
    int n = -1;
    if (index >= 0)
        next = (index + 1) % keys.size();
    else if (parseDecimalInt(cur, &n) && n >= 0 && n < keys.size())
        next = (n + 1) % keys.size();
    return validatedWrite(t, keys.at(next));
}

// Sends an entered value down the path for its element type: text input, scan table, choice list,
// or a number by way of slide. The last error is cleared at the start, so what is found there
// afterwards belongs to this entry.
bool Engine::enterValue(const QString &channel, const QString &screenId, const QString &elementId, const QVariant &value,
                        bool confirmed)
{
    if (!onEngineThread("Engine::enterValue"))
        return false;
    m_lastInputError.clear();
    m_currentChannel = channel;
    Element element;
    if (isReadonlyChannel(channel)) {
        // The viewer is told why the entry did not take.
        m_lastInputError = operatorWriteMessage(QStringLiteral("readonly channel"));
        return false;
    }
    if (!findGatedElement(channel, screenId, elementId, &element, true) || !levelAllows(element))
        return false;
    const QString t = bindingVarFor(element, QStringLiteral("value"));
    // Has to be read before the branches below write the tag; the event that follows reports it as
    // the previous value.
    m_eventOldValue = t.isEmpty() ? QVariant() : readTag(t).value;
    if (element.type == QLatin1String("StringInput"))
        return stringInput(channel, screenId, element, value, confirmed);
    if (element.type == QLatin1String("Table") && toBool(element.props.value(QStringLiteral("scanReceive"))))
        return tableInput(screenId, element, value);
    if (isChoiceList(element.type)) {
        QString key;
        if (!optionKeyForValue(element, value, &key))
            return false;
        bool w = false;
        QVariant now = key;
        if (!t.isEmpty()) {
            if (confirmationMissing(t, confirmed))
                return false;
            w = validatedWrite(t, key);
            if (!w)
                return false;
            // Read back because the stored value can differ from the key in type, and the event
            // should carry what the tag holds now.
            now = readTag(t).value;
        }
        return runElementEvent(channel, screenId, element, QStringLiteral("select"), now) || w;
    }
    // A network client's entry is written as typed or refused: neither the element's limits nor
    // the tag's may change it on the way, and a boolean is not taken for 0 or 1.
    const bool remote = Session::sideOf(channel) == Session::Network;
    bool number = false;
    double x = value.type() == QVariant::String ? value.toString().trimmed().toDouble(&number)
                                                : value.toDouble(&number);
    number = number && !std::isnan(x) && !(remote && value.userType() == QMetaType::Bool);
    if (!number && !t.isEmpty())
        return writeRejected(t, QStringLiteral("not a number"));
    if (!number)
        x = 0;
    if (remote && !t.isEmpty()) {
        // A limit the element does not have becomes infinite, so the comparison below can be
        // written without special cases. With max 100, an entry of 150 is refused for a network
        // client, while for others slide lowers it to 100.
        const auto limit = [&element](const char *key, double fallback) {
            const QString name = QLatin1String(key);
            return element.props.contains(name) ? toNumber(element.props.value(name)) : fallback;
        };
        const double low = limit("min", -qInf());
        const double high = limit("max", qInf());
        if (x < low || x > high)
            return writeRejected(t, outOfRangeReason(low, high));
    }
    // slide has no parameter for the exact-write rule, so the rule travels in a member for the
    // length of that call.
    m_exactWrite = remote;
    const bool w = slide(channel, screenId, elementId, x, false, confirmed);
    m_exactWrite = false;
    // With a bound tag, a failed write ends the entry and no event runs. Without one the event
    // still runs, because the element's actions may be all there is to do.
    if (!w && !t.isEmpty())
        return false;
    const QVariant now = w && !t.isEmpty() ? readTag(t).value : value;
    return runElementEvent(channel, screenId, element, QStringLiteral("enter"), now) || w;
}

bool Engine::stringInput(const QString &channel, const QString &screenId, const Element &element, const QVariant &value,
                         bool confirmed)
{
    const QString text = value.toString();
    const int max = element.props.contains(QStringLiteral("maxLength"))
                        ? element.props.value(QStringLiteral("maxLength")).toInt()
                        : 64;
    // Length is limited after filtering, with 64 characters when the element sets none. If nothing
    // is left of a text that was not blank, the entry is refused; a blank text passes, so a field
    // can be emptied.
    const QString filtered = filterInputText(text, element.props.value(QStringLiteral("charset")).toString(), max);
    if (filtered.isEmpty() && !text.trimmed().isEmpty()) {
        m_lastInputError = QStringLiteral("unsupported characters");
        return false;
    }
    const QString t = bindingVarFor(element, QStringLiteral("value"));
    bool w = false;
    QVariant now = filtered;
    if (!t.isEmpty()) {
        if (confirmationMissing(t, confirmed))
            return false;
        // A network client's text is stored as typed or refused with its reason, as an MQTT or OPC UA write is:
        // "yes" or "2" for a BOOL is no false.
        m_exactWrite = Session::sideOf(channel) == Session::Network;
        w = validatedWrite(t, filtered);
        if (!w)
            return false;
        now = readTag(t).value;
    }
    const bool e = runElementEvent(channel, screenId, element, QStringLiteral("enter"), now);
    // Without a bound tag the entry counts as accepted even when the element has no action for it.
    return e || w || t.isEmpty();
}

// Creates the state on first use from the configured rows, with no row selected. Later calls
// return it as it is, so scanned rows are not overwritten by the configuration. The result refers
// to the stored state, and changes made through it last.
Engine::TableInputState &Engine::tableState(const QString &screenId, const Element &element)
{
    TableInputState &s = m_tableStates[screenId + QLatin1Char('/') + element.id];
    if (!s.initialized) {
        s.rows = parseTableRows(element.props.value(QStringLiteral("rows")).toString());
        s.selectedRow = -1;
        s.initialized = true;
    }
    return s;
}

bool Engine::tableInput(const QString &screenId, const Element &element, const QVariant &value)
{
    TableInputState &s = tableState(screenId, element);
    // The name is the one applyDataPanel registers for scan tables, so views showing such a table
    // learn of the change.
    const auto refresh = [this]() { emit tagsChanged(QStringList{QStringLiteral("__hmi_capture")}); };
    if (value.type() != QVariant::String && value.canConvert<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        // A map with selectRow changes the selection and is not treated as a scan. An index
        // outside the rows clears the selection to -1.
        if (map.contains(QStringLiteral("selectRow"))) {
            const int r = map.value(QStringLiteral("selectRow")).toInt();
            s.selectedRow = r >= 0 && r < s.rows.size() ? r : -1;
            refresh();
            return true;
        }
    }
    const QString code = filterInputText(value.toString(), QStringLiteral("ascii"), 128);
    if (code.isEmpty()) {
        if (!value.toString().trimmed().isEmpty())
            m_lastInputError = QStringLiteral("unsupported characters");
        return false;
    }
    QStringList headers;
    for (const QString &h : element.props.value(QStringLiteral("headers")).toString().split(QLatin1Char(','))) {
        if (!h.trimmed().isEmpty())
            headers.append(h.trimmed());
    }
    // A table without headers is treated as one column wide, which keeps column 0 valid for the
    // scanned code.
    const int width = qMax(1, headers.size());
    const int last = qMax(0, headers.size() - 1);
    const QString sc = element.props.value(QStringLiteral("scanColumn")).toString().trimmed();
    int col = 0;
    int n = -1;
    // scanColumn may be an index or a header name. With the headers "Code,Qty", both "1" and "qty"
    // mean the second column; an index out of range or an unknown name leaves the first.
    if (parseDecimalInt(sc, &n) && n >= 0 && n < headers.size()) {
        col = n;
    } else {
        for (int i = 0; i < headers.size(); ++i) {
            if (headers.at(i).compare(sc, Qt::CaseInsensitive) == 0) {
                col = i;
                break;
            }
        }
    }
    col = qBound(0, col, last);
    int qty = -1;
    // Takes the first header that reads as a quantity, other than the scan column, as the code
    // written there would clash with a count. Without such a header qty stays -1, and the counting
    // below is left out.
    for (int i = 0; i < headers.size() && qty < 0; ++i) {
        const QString h = headers.at(i).trimmed().toLower();
        if (i != col
            && (h == QLatin1String("qty") || h == QLatin1String("count") || h == QLatin1String("quantity")
                || h == QString::fromUtf8("数量")))
            qty = i;
    }
    // Rows from the configuration can be shorter than the headers. Widening them first is what
    // makes the access by col and qty valid; longer rows are not cut.
    const auto padded = [width](QStringList row) {
        while (row.size() < width)
            row.append(QString());
        return row;
    };
    const QString mode = element.props.value(QStringLiteral("scanMode"), QStringLiteral("append")).toString().trimmed().toLower();
    // Replaces the code in the selected row. Duplicate policy and row limit do not apply in this
    // mode, as no row is added.
    if (mode == QLatin1String("updaterow")) {
        if (s.selectedRow < 0 || s.selectedRow >= s.rows.size()) {
            m_lastInputError = QStringLiteral("select a row");
            return false;
        }
        QStringList row = padded(s.rows.at(s.selectedRow));
        row[col] = code;
        s.rows[s.selectedRow] = row;
        refresh();
        return true;
    }
    const QString policy =
        element.props.value(QStringLiteral("duplicatePolicy"), QStringLiteral("allow")).toString().trimmed().toLower();
    if (policy != QLatin1String("allow")) {
        for (int r = 0; r < s.rows.size(); ++r) {
            if (col >= s.rows.at(r).size() || s.rows.at(r).at(col) != code)
                continue;
            // The repeated scan counts as accepted although nothing changes, so no refresh is
            // sent.
            if (policy == QLatin1String("ignore"))
                return true;
            if (policy == QLatin1String("increment") && qty >= 0) {
                QStringList row = padded(s.rows.at(r));
                int count = 0;
                // A count of 3 becomes 4. A cell without a number stands for the one item already
                // there, so together with this scan it becomes 2.
                row[qty] = parseDecimalInt(row.at(qty), &count) ? QString::number(count + 1) : QStringLiteral("2");
                s.rows[r] = row;
                refresh();
                return true;
            }
            break;
        }
    }
    int maxRows = element.props.value(QStringLiteral("maxRows")).toInt();
    if (maxRows < 1)
        maxRows = 100;
    // Checked after the duplicate handling, so a full table can still raise the count of a code it
    // already has.
    if (s.rows.size() >= maxRows) {
        m_lastInputError = QStringLiteral("table full");
        return false;
    }
    QStringList row = padded(QStringList());
    row[col] = code;
    if (qty >= 0 && row.at(qty).isEmpty())
        row[qty] = QStringLiteral("1");
    s.rows.append(row);
    // The new row becomes the selected one.
    s.selectedRow = s.rows.size() - 1;
    refresh();
    return true;
}

// Moves a value one step up or down by the sign of direction; 0 is refused. Rollers and list views
// step through their keys, while other elements add or subtract the "step" property, which counts
// as 1 when missing or zero.
bool Engine::nudge(const QString &channel, const QString &screenId, const QString &elementId, int direction,
                   bool confirmed)
{
    if (!onEngineThread("Engine::nudge"))
        return false;
    m_currentChannel = channel;
    Element element;
    if (direction == 0 || isReadonlyChannel(channel) || !findGatedElement(channel, screenId, elementId, &element, true)
        || !levelAllows(element))
        return false;
    const QString t = stepTag(element, false);
    if (t.isEmpty() || confirmationMissing(t, confirmed))
        return false;
    if (element.type != QLatin1String("Roller") && element.type != QLatin1String("ListView")) {
        double step = element.props.contains(QStringLiteral("step")) ? toNumber(element.props.value(QStringLiteral("step"))) : 1.0;
        if (step == 0)
            step = 1;
        return m_actions.add(t, direction > 0 ? step : -step, &element);
    }
    const QStringList keys = optionKeys(element);
    if (keys.isEmpty())
        return false;
    m_eventOldValue = readTag(t).value;
    const int i = keys.indexOf(m_eventOldValue.toString());
    // Stops at either end where cycleOption wraps: at the last of three keys, a step up gives
    // index 3, bounded to 2. A value that matches no key counts as the first.
    const int n = qBound(0, direction >= 1 ? qMax(i, 0) + 1 : qMax(i, 0) - 1, keys.size() - 1);
    if (!validatedWrite(t, keys.at(n)))
        return false;
    runElementEvent(channel, screenId, element, QStringLiteral("select"), readTag(t).value);
    return true;
}

// Differing texts settle the matter at once; otherwise the numbers are compared with a relative
// tolerance of 1e-12. Adding 1 keeps the tolerance usable around zero: 0 and 1e-13 count as equal,
// 0 and 0.001 as different.
bool Engine::inputValuesDiffer(const QVariant &a, const QVariant &b)
{
    if (a.type() == QVariant::String || b.type() == QVariant::String) {
        if (a.toString() != b.toString())
            return true;
    }
    const double x = toNumber(a) + 1;
    const double y = toNumber(b) + 1;
    return std::fabs(x - y) * 1e12 > qMin(std::fabs(x), std::fabs(y));
}

// Writes a number within the element's limits, for sliders and for numeric entries from
// enterValue. The maximum is applied last, so it wins if the limits cross. The drag flag is up
// only during the write.
bool Engine::slide(const QString &channel, const QString &screenId, const QString &elementId, double value, bool drag,
                   bool confirmed)
{
    if (!onEngineThread("Engine::slide"))
        return false;
    m_currentChannel = channel;
    Element element;
    if (isReadonlyChannel(channel) || !findGatedElement(channel, screenId, elementId, &element, false))
        return false;
    const QString t = stepTag(element, true);
    if (t.isEmpty() || confirmationMissing(t, confirmed))
        return false;
    double v = value;
    if (element.props.contains(QStringLiteral("min")))
        v = qMax(v, toNumber(element.props.value(QStringLiteral("min"))));
    if (element.props.contains(QStringLiteral("max")))
        v = qMin(v, toNumber(element.props.value(QStringLiteral("max"))));
    if (!levelAllows(element))
        return false;
    const QVariant old = readTag(t).value;
    m_dragWrite = drag;
    const bool w = validatedWrite(t, v);
    m_dragWrite = false;
    if (!w)
        return false;
    // Compares what the tag held before with what it holds now, not with the requested number. A
    // write that leaves the value as it was raises no valueChanged event but still counts as a
    // success.
    const QVariant now = readTag(t).value;
    if (inputValuesDiffer(old, now))
        runElementEvent(channel, screenId, element, QStringLiteral("valueChanged"), now);
    return true;
}

QStringList Engine::momentaryTags(const Element &element)
{
    QStringList tags;
    for (const Action &action : element.actions) {
        if (action.cmd == QLatin1String("momentary") && !action.var.isEmpty())
            tags.append(action.var);
    }
    return tags;
}

// Takes one channel off a tag and tells whether the tag may now go false. If panels A and B both
// press it, A's release returns false and the tag stays on; B's returns true and drops the entry.
// A tag nobody holds also returns true.
bool Engine::releaseHold(const QString &channel, const QString &tag)
{
    auto holds = m_momentaryHolds.find(tag);
    if (holds == m_momentaryHolds.end())
        return true;
    holds->remove(channel);
    if (!holds->isEmpty())
        return false;
    m_momentaryHolds.erase(holds);
    return true;
}

// Handles press and release of momentary elements. A refused press stops early, but a release goes
// on to end the channel's holds even when the element has meanwhile been disabled or the level has
// dropped; otherwise the output would stay on until the watchdog acts.
bool Engine::momentary(const QString &channel, const QString &screenId, const QString &elementId, bool press)
{
    if (!onEngineThread("Engine::momentary"))
        return false;
    m_currentChannel = channel;
    Element element;
    if (!isScreenActive(channel, screenId) || !findElement(screenId, elementId, &element))
        return false;
    // A release's actions are checked as the press's and the click's are; its own holds end whatever they say.
    const bool allowed = bindingTruth(element, "visible") && bindingTruth(element, "enable") && levelAllows(element)
                         && channelMayOperate(channel);
    if (press && !allowed)
        return false;
    m_actions.actionScreen = screenId;
    bool result = false;
    bool held = false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QStringList tags = momentaryTags(element);
    // The screens send a click after every release; it must not write the tags true again.
    if (press)
        m_momentaryReleased.remove(releaseKey(channel, screenId, elementId));
    else if (!tags.isEmpty())
        m_momentaryReleased.insert(releaseKey(channel, screenId, elementId));
    for (const QString &tag : tags) {
        if (press) {
            // The hold is recorded before the write, with the time from which holdWatchdog counts.
            // The screen is kept so that holds can be ended by screen.
            m_momentaryHolds[tag][channel] = MomentaryHold{now, screenId, elementId};
            result = m_actions.write(tag, true) || result;
            continue;
        }
        // A channel that does not hold the tag must not switch it off for another one that does,
        // so its release passes the tag over.
        const auto holds = m_momentaryHolds.constFind(tag);
        if (holds == m_momentaryHolds.constEnd() || !holds->contains(channel))
            continue;
        held = true;
        result = (!releaseHold(channel, tag) || m_actions.write(tag, false)) || result;
    }
    // A release that ends no press of its own changes nothing more.
    if (!press && (!allowed || (!tags.isEmpty() && !held)))
        return result;
    return m_actions.runEventList(channel, element, press ? QStringLiteral("press") : QStringLiteral("release"))
           || result;
}

bool Engine::momentaryClick(const QString &channel, const QString &tag)
{
    // A click is a press and its release in one: the output pulses, and a hold
    // the channel still has (its release lost) ends.
    const bool held = m_momentaryHolds.value(tag).contains(channel);
    if (!held && !m_actions.write(tag, true))
        return false;
    // Another channel still holds the tag, so it stays on and the click counts as done.
    if (!releaseHold(channel, tag))
        return true;
    return m_actions.write(tag, false);
}

// The holders are gathered first, because releaseMomentaryHolds removes entries from the container
// this loop walks through. The empty screen id means holds on any screen.
void Engine::releaseSessionHolds(Session::Side side)
{
    QSet<QString> holders;
    for (const auto &holds : qAsConst(m_momentaryHolds)) {
        for (auto it = holds.cbegin(); it != holds.cend(); ++it) {
            if (Session::sideOf(it.key()) == side)
                holders.insert(it.key());
        }
    }
    for (const QString &channel : qAsConst(holders))
        releaseMomentaryHolds(channel, QString(), QStringLiteral("logout"));
}

// Renews the time of the channel's holds so that the watchdog leaves them alone. With a screen and
// element given, the screen must still be active and the element's momentary tags narrow the
// choice; without them, all holds of the channel are renewed. The result tells whether there was a
// hold to renew.
bool Engine::jogHeartbeat(const QString &channel, const QString &screenId, const QString &elementId)
{
    if (!onEngineThread("Engine::jogHeartbeat"))
        return false;
    m_currentChannel = channel;
    QStringList tags;
    if (!screenId.isEmpty() && !elementId.isEmpty()) {
        if (!isScreenActive(channel, screenId))
            return false;
        Element element;
        if (findElement(screenId, elementId, &element))
            tags = momentaryTags(element);
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    bool refreshed = false;
    for (auto it = m_momentaryHolds.begin(); it != m_momentaryHolds.end(); ++it) {
        auto hold = it->find(channel);
        if (hold == it->end() || (!tags.isEmpty() && !tags.contains(it.key())))
            continue;
        hold->sinceMs = now;
        refreshed = true;
    }
    return refreshed;
}

// Ends holds without a recent heartbeat. Keys are copied up front, since releaseHold can erase the
// entry being visited, and the tag is looked up again for each channel for the same reason. A
// timeout is audited for each channel, but the tag goes false only with its last holder.
void Engine::holdWatchdog(qint64 nowMs)
{
    const QStringList tags = m_momentaryHolds.keys();
    for (const QString &tag : tags) {
        const QStringList channels = m_momentaryHolds.value(tag).keys();
        for (const QString &channel : channels) {
            const auto holds = m_momentaryHolds.constFind(tag);
            if (holds == m_momentaryHolds.constEnd() || nowMs - holds->value(channel).sinceMs < kHoldTimeoutMs)
                continue;
            const bool last = releaseHold(channel, tag);
            m_currentChannel = channel;
            audit(QStringLiteral("watchdog_reset"), tag, QStringLiteral("timeout"));
            if (last)
                m_actions.write(tag, false);
        }
    }
}

// Ends the holds of one channel, on one screen or, with an empty id, on all. A tag that another
// channel still holds stays on and gets no audit entry here, unlike in holdWatchdog. The current
// channel is set first, so the write and the entry are made in the name of the holder.
void Engine::releaseMomentaryHolds(const QString &channel, const QString &screenId, const QString &reason)
{
    const QStringList tags = m_momentaryHolds.keys();
    for (const QString &tag : tags) {
        const auto holds = m_momentaryHolds.constFind(tag);
        const auto hold = holds->constFind(channel);
        if (hold == holds->constEnd() || (!screenId.isEmpty() && hold->screenId != screenId))
            continue;
        if (!releaseHold(channel, tag))
            continue;
        m_currentChannel = channel;
        m_actions.write(tag, false);
        audit(QStringLiteral("watchdog_reset"), tag, reason);
    }
}

} // namespace Hmi
