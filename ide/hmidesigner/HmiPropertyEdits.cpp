/*
 * Writes the values of the property fields into the screen document. A field's name says where its
 * value goes: a fixed name for geometry or screen data, or a prefix such as prop_, bind_ or act_
 * followed by a property name or an action index. applyToScreen and applyToElement both take the
 * edit base before the first write and return it with the result. For an element, writeElement
 * stores numbers, texts and bindings, then writeActions rebuilds the action list, and
 * completeToggle fills gaps from what both have written.
 */
#include "HmiPropertyEdits.h"

#include "HmiIds.h"
#include "HmiScreenEditChange.h"

#include <hmi-schema/HmiPackBounds.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

// The first binding of the property counts; an unbound property and a blank variable both give an
// empty text.
QString boundVariable(const HmiElement &element, const QString &prop)
{
    for (const HmiBinding &binding : element.bindings) {
        if (binding.prop == prop)
            return binding.var.trimmed();
    }
    return QString();
}

// A toggle action without a variable of its own toggles the bit the element
// shows (its state, else its value); a toggle button bound by its value shows
// that bit's state. One binding makes a fresh toggle button complete.
void completeToggle(HmiElement &element)
{
    const QString active = boundVariable(element, QStringLiteral("active"));
    const QString value = boundVariable(element, QStringLiteral("value"));
    const QString bit = active.isEmpty() ? value : active;
    if (bit.isEmpty())
        return;
    // Set when an action is filled in during this run. A toggle button with only its value bound
    // gets that variable in its blank toggle action and also as its active binding. On the next
    // run the action has a variable, so an active binding removed since is not put back.
    bool toggles = false;
    for (HmiAction &action : element.actions) {
        if (action.cmd != QLatin1String("toggle") || !action.var.trimmed().isEmpty())
            continue;
        action.var = bit;
        toggles = true;
    }
    if (toggles && active.isEmpty() && element.type.compare(QLatin1String("ToggleButton"), Qt::CaseInsensitive) == 0) {
        HmiBinding state;
        state.prop = QStringLiteral("active");
        state.var = value;
        element.bindings.append(state);
    }
}

QString tr(const char *text)
{
    return QCoreApplication::translate("HmiScreenEditor", text);
}

// The text after the last '_' as an action index, -1 when it is no number.
int actionIndex(const QString &name)
{
    // act_cmd_2 gives 2. A name without '_' is read as a number from its start.
    bool ok = false;
    const int index = name.mid(name.lastIndexOf(QLatin1Char('_')) + 1).toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

// A number JSON cannot hold (nan, inf) stays the text the user typed.
QJsonValue actionValueFromText(const QString &text)
{
    // Just the exact lower-case words become booleans: "True" stays text, while "12.50" becomes
    // the number 12.5.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && std::isfinite(number))
        return number;
    return text;
}

bool kindIs(const QString &kind, const char *name)
{
    return kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

// The document is held by reference and changed in place, so it must outlive this object.
HmiPropertyEdits::HmiPropertyEdits(HmiDocument &document) : m_document(document)
{
}

HmiPropertyApplied HmiPropertyEdits::applyToScreen(const HmiPropertyValues &values)
{
    // Taken before the first write; later it would already contain the new values.
    const HmiDocument before = hmiEditBase(m_document);
    HmiDocument &document = m_document;
    for (const HmiPropertyValues::Line &line : values.lines) {
        if (line.name == QLatin1String("screen_name")) {
            document.name = line.text.trimmed();
        } else if (line.name == QLatin1String("screen_description")) {
            document.description = line.text.trimmed();
        } else if (line.name == QLatin1String("screen_bg")) {
            const QString bg = line.text.trimmed();
            // A cleared field falls back to the "surface" background, so the document does not
            // keep an empty one.
            document.background = bg.isEmpty() ? QStringLiteral("surface") : bg;
        }
    }
    for (const HmiPropertyValues::Choice &choice : values.choices) {
        if (choice.name == QLatin1String("screen_kind")) {
            document.kind = choice.text;
        } else if (choice.name == QLatin1String("screen_template")) {
            document.templateScreenId = choice.data.toString();
        } else if (choice.name.startsWith(QLatin1String("screen_scriptid_"))) {
            // The 16 characters of the prefix are cut off and the rest names the script:
            // screen_scriptid_onOpen sets the library id of onOpen. Choosing the inline entry
            // makes no call here.
            const QString data = choice.data.toString();
            if (data != QLatin1String(kHmiInlineScriptId))
                document.setScriptLibId(choice.name.mid(16), data);
        }
    }
    // Has to follow the choices, since the kind may just have changed: a screen that becomes a
    // template or popup drops the template it was based on.
    if (kindIs(document.kind, "template") || kindIs(document.kind, "popup"))
        document.templateScreenId.clear();
    // A popup takes its size from the fields. For other kinds the size fields are ignored and the
    // device size, when one is set, is written below.
    const bool popup = document.kind == QLatin1String("popup");
    for (const HmiPropertyValues::Number &number : values.numbers) {
        if (popup && number.name == QLatin1String("screen_w"))
            document.width = number.value;
        else if (popup && number.name == QLatin1String("screen_h"))
            document.height = number.value;
        else if (number.name == QLatin1String("screen_minLevel"))
            document.minLevel = number.value;
    }
    if (!popup && m_deviceSize) {
        document.width = m_deviceSize->width();
        document.height = m_deviceSize->height();
    }
    // A blank name is replaced by the screen id, so this comes after the lines are read.
    if (document.name.isEmpty())
        document.name = document.screenId;
    // Screens keep no tick script: tasks run periodic work.
    document.setScriptSource(QStringLiteral("onTick"), QString());
    HmiPropertyApplied applied;
    applied.written = true;
    applied.before = before;
    return applied;
}

HmiPropertyApplied HmiPropertyEdits::applyToElement(const QString &elementId, const HmiPropertyValues &values)
{
    HmiPropertyApplied applied;
    // An unknown id ends here with the document untouched and `written` not set by this call.
    HmiElement *element = m_document.elementById(elementId);
    if (!element)
        return applied;
    const HmiDocument before = hmiEditBase(m_document);
    // A copy, because writeElement changes the element in place and the comparison below needs
    // both states.
    const HmiElement old = *element;
    writeElement(*element, values, applied);
    applied.written = true;
    applied.oldId = old.id;
    // Covers id, stacking order, group, and the locked and visible properties; a change of
    // geometry or text alone does not set it.
    applied.outlineChanged = element->id != old.id || element->z != old.z || element->groupId != old.groupId
                             || element->propString(QStringLiteral("locked")) != old.propString(QStringLiteral("locked"))
                             || element->propString(QStringLiteral("visible")) != old.propString(QStringLiteral("visible"));
    applied.element = *element;
    applied.before = before;
    return applied;
}

void HmiPropertyEdits::writeElement(HmiElement &element, const HmiPropertyValues &values, HmiPropertyApplied &applied)
{
    // The prefix states the value's type and is cut off to get the property name: propn_fontSize
    // writes the integer property fontSize, as propd_ does for decimals below.
    for (const HmiPropertyValues::Number &number : values.numbers) {
        const QString &name = number.name;
        if (name == QLatin1String("geo_x"))
            element.x = number.value;
        else if (name == QLatin1String("geo_y"))
            element.y = number.value;
        else if (name == QLatin1String("geo_w"))
            element.w = number.value;
        else if (name == QLatin1String("geo_h"))
            element.h = number.value;
        else if (name == QLatin1String("geo_z"))
            element.z = number.value;
        else if (name.startsWith(QLatin1String("propn_")))
            element.props.insert(name.mid(6), number.value);
    }
    for (const HmiPropertyValues::Decimal &decimal : values.decimals) {
        if (decimal.name.startsWith(QLatin1String("propd_")))
            element.props.insert(decimal.name.mid(6), decimal.value);
    }
    // The new id is held back until the lines and texts are stored. A refused one leaves the old
    // id and adds a message to applied.refused, while the other fields are still written.
    QString newId = element.id;
    for (const HmiPropertyValues::Line &line : values.lines) {
        if (line.name == QLatin1String("geo_id"))
            newId = acceptedId(element.id, line.text.trimmed(), applied.refused);
        else if (line.name == QLatin1String("elem_description"))
            element.description = line.text.trimmed();
        else if (line.name.startsWith(QLatin1String("prop_")))
            element.props.insert(line.name.mid(5), line.text);
    }
    for (const HmiPropertyValues::Line &text : values.texts) {
        if (!text.name.startsWith(QLatin1String("prop_")))
            continue;
        const QString key = text.name.mid(5);
        // Just the drivers property is stored as a JSON array, and only if its text parses as one;
        // unfinished JSON stays as the typed text and is not lost.
        const QJsonDocument parsed = QJsonDocument::fromJson(text.text.trimmed().toUtf8());
        if (key == QLatin1String("drivers") && parsed.isArray())
            element.props.insert(key, parsed.array());
        else
            element.props.insert(key, text.text);
    }
    element.id = newId;

    for (const HmiPropertyValues::Choice &choice : values.choices) {
        const QString &name = choice.name;
        if (name.startsWith(QLatin1String("bind_"))) {
            const QString prop = name.mid(5);
            // Remembers the existing binding before it is erased, so that choosing the same
            // variable again keeps its other fields.
            HmiBinding kept;
            for (const HmiBinding &binding : element.bindings) {
                if (binding.prop == prop)
                    kept = binding;
            }
            // Erases every binding of this property, so at most one is left after the append
            // below. An empty variable appends none, which unbinds the property.
            element.bindings.erase(std::remove_if(element.bindings.begin(), element.bindings.end(),
                                                  [&](const HmiBinding &binding) { return binding.prop == prop; }),
                                   element.bindings.end());
            if (!choice.variable.isEmpty()) {
                // A changed variable takes no stale quality variable or expression along.
                if (kept.var != choice.variable)
                    kept = HmiBinding();
                kept.prop = prop;
                kept.var = choice.variable;
                element.bindings.append(kept);
            }
        } else if (name.startsWith(QLatin1String("prope_"))) {
            // The entry's data is preferred; an entry without data stores its visible text.
            const bool hasData = choice.data.isValid() && !choice.data.isNull();
            element.props.insert(name.mid(6), hasData ? choice.data.toString() : choice.text);
        }
    }
    // These two come last and in this order: completeToggle reads the bindings written above and
    // the actions that writeActions has just rebuilt.
    writeActions(element, values);
    completeToggle(element);
}

// Returns the id to use, which is the old one after a refusal, with the reason added to `refused`.
QString HmiPropertyEdits::acceptedId(const QString &oldId, const QString &proposed, QStringList &refused) const
{
    if (proposed == oldId)
        return oldId;
    if (!Hmi::isValidId(proposed)) {
        refused.append(tr("\"%1\" is not a valid element id: use letters, digits and '_' only.").arg(proposed));
        return oldId;
    }
    // A change of letter case alone skips the search for a used id, so pump may become Pump.
    if (proposed.compare(oldId, Qt::CaseInsensitive) != 0 && m_document.indexOfId(proposed) >= 0) {
        refused.append(tr("The element id \"%1\" is already used by another element.").arg(proposed));
        return oldId;
    }
    return proposed;
}

void HmiPropertyEdits::writeActions(HmiElement &element, const HmiPropertyValues &values)
{
    // Only the tree's own rows stand for actions; without any the list stays.
    const bool hasActionRows =
        std::any_of(values.choices.begin(), values.choices.end(), [](const HmiPropertyValues::Choice &choice) {
            return choice.name.startsWith(QLatin1String("act_cmd_"));
        });
    if (!hasActionRows)
        return;
    // The fields of one action are spread over lines and choices and meet here by their index:
    // act_cmd_0, act_var_0 and act_value_0 fill one entry. The map runs in ascending index order,
    // which becomes the order of the element's actions; gaps in the numbering do no harm.
    QMap<int, HmiAction> actions;
    for (const HmiPropertyValues::Line &line : values.lines) {
        if (!line.name.startsWith(QLatin1String("act_value_")))
            continue;
        const int index = actionIndex(line.name);
        if (index >= 0)
            actions[index].value = actionValueFromText(line.text);
    }
    for (const HmiPropertyValues::Choice &choice : values.choices) {
        const QString &name = choice.name;
        if (!name.startsWith(QLatin1String("act_")))
            continue;
        const int index = actionIndex(name);
        if (index < 0)
            continue;
        // Creates the entry if this is the first field seen for the index.
        HmiAction &action = actions[index];
        if (name.startsWith(QLatin1String("act_cmd_"))) {
            action.cmd = choice.data.toString();
            // An entry without data counts by its text, unless it is the first of the list: that
            // one leaves the command empty, and the action is dropped below.
            if (action.cmd.isEmpty() && choice.index > 0)
                action.cmd = choice.text.trimmed();
        } else if (name.startsWith(QLatin1String("act_event_"))) {
            action.event = choice.data.toString();
            if (action.event.isEmpty())
                action.event = QStringLiteral("click");
        } else if (name.startsWith(QLatin1String("act_var_"))) {
            action.var = choice.variable;
        } else if (name.startsWith(QLatin1String("act_screen_"))) {
            action.screenId = choice.text.trimmed();
        } else if (name.startsWith(QLatin1String("act_scriptid_"))) {
            action.scriptId = choice.data.toString();
        }
    }
    element.actions.clear();
    for (HmiAction action : actions) {
        // The script id and the value are made to fit the command. Commands other than script lose
        // the id; an inline script loses the id but keeps its value; a script with a different id
        // has its value set to null.
        if (action.cmd != QLatin1String("script")) {
            action.scriptId.clear();
        } else if (action.scriptId == QLatin1String(kHmiInlineScriptId)) {
            action.scriptId.clear();
        } else {
            action.value = QJsonValue(QJsonValue::Null);
        }
        // Dropped whatever its other fields hold, so clearing the command is how an action is
        // deleted.
        if (action.cmd.isEmpty())
            continue;
        // Also covers an action whose event row was not among the values.
        if (action.event.isEmpty())
            action.event = QStringLiteral("click");
        element.actions.append(action);
    }
}

// Describes the first field that is too long, single-line fields before longer texts, and returns
// an empty text when none is.
QString hmiOversizedPropertyText(const HmiPropertyValues &values)
{
    // Each UTF-16 unit takes at least one byte of UTF-8: a longer text cannot fit.
    for (const QVector<HmiPropertyValues::Line> *fields : {&values.lines, &values.texts}) {
        for (const HmiPropertyValues::Line &field : *fields) {
            // A quick test on length, with the limit itself still allowed. A text that passes can
            // take more bytes once encoded, since a letter such as é needs two.
            if (field.text.size() > Hmi::kMaxPackJsonBytes)
                return QCoreApplication::translate("HmiPropertyEdits", "the text of %1 (%2 characters)")
                    .arg(field.name)
                    .arg(field.text.size());
        }
    }
    return QString();
}
