// The screen records: bindings, actions, scripts, elements and documents.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <QSet>

#include <cmath>

using namespace HmiModelJson;

// Writes the records of a screen as JSON, reads them back, and compares and turns elements.
// Reading is left to the hmi-schema readers, whose results become the base part of the records
// here; writing is done here and leaves out optional keys that are empty. HmiDocument joins both
// ways, passing its elements and scripts on in list order. The comparisons share sameDrawnButProps
// and differ in which of place, id, group and props they add.
QJsonObject hmiBindingToJson(const HmiBinding &binding)
{
    QJsonObject o;
    o.insert(QLatin1String("prop"), binding.prop);
    o.insert(QLatin1String("var"), binding.var);
    if (!binding.quality.isEmpty())
        o.insert(QLatin1String("quality"), binding.quality);
    if (!binding.expr.isEmpty())
        o.insert(QLatin1String("expr"), binding.expr);
    return o;
}

QJsonObject hmiActionToJson(const HmiAction &action)
{
    QJsonObject o;
    o.insert(QLatin1String("event"), action.event);
    o.insert(QLatin1String("cmd"), action.cmd);
    if (!action.var.isEmpty())
        o.insert(QLatin1String("var"), action.var);
    if (!action.scriptId.isEmpty())
        o.insert(QLatin1String("scriptId"), action.scriptId);
    // An action that runs a script by its id carries no value in the file, even if one is held in
    // memory.
    const bool libraryScript = !action.scriptId.isEmpty() && action.cmd == QLatin1String("script");
    if (!action.value.isNull() && !action.value.isUndefined() && !libraryScript)
        o.insert(QLatin1String("value"), action.value);
    if (!action.screenId.isEmpty())
        o.insert(QLatin1String("screenId"), action.screenId);
    return o;
}

// Merges the keys of an element that are not its members into *props, overwriting what is there. A
// null deletes the prop instead of storing a null, so a partial element can take a prop away.
void hmiLiftElementKeysToProps(QJsonObject *props, const QJsonObject &element)
{
    if (!props)
        return;
    for (auto it = element.constBegin(); it != element.constEnd(); ++it) {
        if (Hmi::isElementMemberKey(it.key()))
            continue;
        if (it.value().isNull())
            props->remove(it.key());
        else
            props->insert(it.key(), Hmi::normalizedPropValue(it.key(), it.value()));
    }
}

HmiScript HmiScript::fromJson(const QJsonObject &object)
{
    return {Hmi::readScreenScript(object)};
}

// An empty id is written as the event. A scriptId takes precedence over the source: with both set,
// the source is not written.
QJsonObject HmiScript::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id.isEmpty() ? event : id);
    o.insert(QLatin1String("event"), event);
    if (scriptId.isEmpty() && !source.isEmpty())
        o.insert(QLatin1String("source"), source);
    if (!scriptId.isEmpty())
        o.insert(QLatin1String("scriptId"), scriptId);
    return o;
}

HmiElement HmiElement::fromJson(const QJsonObject &object)
{
    return {Hmi::readElementRecord(object)};
}

QJsonObject HmiElement::toJson() const
{
    // The visitor calls these methods by name for the members it passes, so their names and
    // parameters must fit what hmiVisitElementMembers expects.
    struct Writer
    {
        QJsonObject object;
        void text(QLatin1String key, const QString &value) { object.insert(key, value); }
        void number(QLatin1String key, int value) { object.insert(key, value); }
        void json(QLatin1String key, const QJsonValue &value) { object.insert(key, value); }
    } writer;
    hmiVisitElementMembers(*this, writer);
    return writer.object;
}

namespace {

// Compares size, type, description, params, bindings and actions. Position, z, id, group and props
// are left to the callers, which add them as needed.
bool sameDrawnButProps(const HmiElement &a, const HmiElement &b)
{
    return a.w == b.w && a.h == b.h && hmiSameCharacters(a.type, b.type)
           && hmiSameCharacters(a.description, b.description) && a.params == b.params && a.bindings == b.bindings
           && a.actions == b.actions;
}

} // namespace

// Lets x and y differ; z, id and group must match, so this fits an element that was moved and not
// one that was copied.
bool hmiSameButPlace(const HmiElement &a, const HmiElement &b)
{
    return hmiSameButPlaceAndProps(a, b) && a.props == b.props;
}

bool hmiSameButPlaceAndProps(const HmiElement &a, const HmiElement &b)
{
    return a.z == b.z && hmiSameCharacters(a.id, b.id) && hmiSameCharacters(a.groupId, b.groupId)
           && sameDrawnButProps(a, b);
}

// Tells whether two elements give the same JSON, going from cheap tests to the costly one.
bool hmiWrittenAlike(const HmiElement &a, const HmiElement &b)
{
    // The members always written out tell most changed elements apart without writing them out.
    if (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h || a.z != b.z || !hmiSameCharacters(a.id, b.id)
        || !hmiSameCharacters(a.type, b.type))
        return false;
    // So do the members written as they are held: a rotation or a colour differs in its props alone.
    if (!hmiSameCharacters(a.description, b.description) || !hmiSameCharacters(a.groupId, b.groupId)
        || a.props != b.props || a.params != b.params)
        return false;
    // Unequal bindings or actions can still be written alike, because writing drops parts of them,
    // as hmiActionToJson does with the value of a library script. Only then are both elements
    // written out and compared.
    return (a.bindings == b.bindings && a.actions == b.actions) || a.toJson() == b.toJson();
}

// Ignores id and group as well as x, y and z, so a copy under a new id at another place still
// counts as the same.
bool hmiSameButPlaceAndName(const HmiElement &a, const HmiElement &b)
{
    return sameDrawnButProps(a, b) && a.props == b.props;
}

int hmiTurnedAngle(const HmiElement &element, int degrees)
{
    // The whole degrees of any angle a file holds, huge or not a number alike, without overflowing an int.
    const double whole = std::trunc(std::fmod(element.propNumber(QStringLiteral("angle"), 0), 360.0));
    // An infinite angle makes fmod give not-a-number, and converting that to int is undefined, so
    // it counts as 0.
    const int from = std::isfinite(whole) ? int(whole) : 0;
    // Both parts are within 359 either way before they are added, so even an extreme degrees value
    // can't overflow. An angle of 350 turned by 20 gives 10.
    const int turned = (from + degrees % 360) % 360;
    // The remainder keeps the sign in C++: 0 turned by -90 gives -90 and is returned as 270.
    return turned < 0 ? turned + 360 : turned;
}

// Stores a whole number from 0 to 359 whatever was there before, so a fraction or an angle held as
// text is replaced: 45.7 turned by 90 becomes 135.
void hmiTurnElement(HmiElement *element, int degrees)
{
    element->props.insert(QStringLiteral("angle"), hmiTurnedAngle(*element, degrees));
}

// Takes a number, or a string that parses as one. A bool, a null, a missing key or any other text
// gives the fallback.
double HmiElement::propNumber(const QString &key, double fallback) const
{
    const QJsonValue v = props.value(key);
    if (v.isDouble())
        return v.toDouble();
    double d = 0;
    if (v.isString() && Hmi::parseCNumber(v.toString(), &d))
        return d;
    return fallback;
}

// Turns numbers and bools into text as well; a missing key, a null, a list or an object gives the
// fallback.
QString HmiElement::propString(const QString &key, const QString &fallback) const
{
    const QJsonValue v = props.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return shortNumberText(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return fallback;
}

HmiDocument HmiDocument::fromJson(const QJsonObject &object)
{
    HmiDocument d;
    static_cast<Hmi::ScreenHeader &>(d) = Hmi::readScreenHeader(object);
    const QJsonArray elements = keyArray(object, "elements");
    d.elements.reserve(elements.size());
    // An entry that is no object is read as an empty object and still appended, so elements keep
    // the positions they have in the file.
    for (const QJsonValue &entry : elements)
        d.elements.append(HmiElement::fromJson(entry.toObject()));
    for (const Hmi::ScreenScript &script : Hmi::readScreenScripts(object))
        d.scripts.append({script});
    return d;
}

// elements is written even when empty, scripts only when there are some. An empty name is written
// as the screen id, and a minLevel of 0 or less is left out.
QJsonObject HmiDocument::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("schemaVersion"), schemaVersion);
    o.insert(QLatin1String("screenId"), screenId);
    o.insert(QLatin1String("name"), name.isEmpty() ? screenId : name);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("kind"), kind);
    if (!templateScreenId.isEmpty())
        o.insert(QLatin1String("templateScreenId"), templateScreenId);
    o.insert(QLatin1String("themeId"), themeId);
    o.insert(QLatin1String("width"), width);
    o.insert(QLatin1String("height"), height);
    if (minLevel > 0)
        o.insert(QLatin1String("minLevel"), minLevel);
    o.insert(QLatin1String("background"), background);
    QJsonArray elementArray;
    for (const HmiElement &e : elements)
        elementArray.append(e.toJson());
    o.insert(QLatin1String("elements"), elementArray);
    if (!scripts.isEmpty()) {
        QJsonArray scriptArray;
        for (const HmiScript &s : scripts)
            scriptArray.append(s.toJson());
        o.insert(QLatin1String("scripts"), scriptArray);
    }
    return o;
}

HmiDocument HmiDocument::makeEmpty(const QString &screenId, int width, int height)
{
    HmiDocument d;
    d.screenId = screenId;
    d.name = screenId;
    d.width = width;
    d.height = height;
    return d;
}

int HmiDocument::indexOfId(const QString &elementId) const
{
    return indexOfIdIn(elements, elementId);
}

// The pointer leads into elements and is lost once the list is changed in length or replaced.
// Access by [] first separates a list shared with another copy of the document, so changes reach
// this one alone.
HmiElement *HmiDocument::elementById(const QString &elementId)
{
    const int i = indexOfId(elementId);
    return i < 0 ? nullptr : &elements[i];
}

// Uses at(), which does not copy a shared list just for reading.
const HmiElement *HmiDocument::elementById(const QString &elementId) const
{
    const int i = indexOfId(elementId);
    return i < 0 ? nullptr : &elements.at(i);
}
