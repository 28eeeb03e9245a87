// The element view state: the property map every display channel draws an
// element from, kept per layer until what it read changes; a plain element then redoes only its values.

#include "Engine.h"

#include <palisade/shell/PackLocation.h>

#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/PropertyTexts.h>
#include <hmi-schema/codes/CodeMatrix.h>
#include <hmi-schema/scene/SceneSvg.h>
#include <hmi-schema/script/ScriptValue.h>

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRunnable>
#include <QSemaphore>

#include <algorithm>
#include <cmath>

namespace Hmi {

namespace {

// The properties that elementBaseProps passes through the theme. A colour property missing from
// this list reaches the display as the raw text of the pack.
const QStringList kColourProps = {
    QStringLiteral("background"), QStringLiteral("color"), QStringLiteral("colorOn"), QStringLiteral("colorOff"),
    QStringLiteral("stroke"), QStringLiteral("colorLow"), QStringLiteral("colorNormal"), QStringLiteral("colorHigh"),
    QStringLiteral("activeBackground"), QStringLiteral("activeColor"), QStringLiteral("flowColor")};

// Element types whose view reads state other than tags (alarms, recipes, tables, the date).
const QSet<QString> kLiveTypes = {QStringLiteral("AlarmBanner"), QStringLiteral("AlarmTable"), QStringLiteral("RecipePanel"),
                                  QStringLiteral("LoginPanel"),  QStringLiteral("MenuBar"),    QStringLiteral("ReportPanel"),
                                  QStringLiteral("Trend"),       QStringLiteral("Table"),      QStringLiteral("AuditLog"),
                                  QStringLiteral("Chart"),       QStringLiteral("Calendar")};
// Types that take their "active" from the tag of an action when no binding supplies it. Each is
// also among the derived types of viewFollowsValuesOnly, because the quick value refresh does not
// repeat that step; a type added here belongs there too.
const QStringList kSwitchTypes = {QStringLiteral("Switch"), QStringLiteral("ToggleButton"), QStringLiteral("CheckBox"),
                                  QStringLiteral("Lamp"), QStringLiteral("RadioButton")};

// 524288 bytes; a larger drawing is treated as if there were none.
constexpr qint64 kMaxSvgBytes = 512 * 1024;
// The fewest stale value views worth a worker.
constexpr int kValueViewsPerWorker = 1000;

bool isGood(const QString &quality)
{
    // No quality at all counts as good.
    return quality.isEmpty() || quality == QLatin1String("good");
}

int roundHalfAway(double n)
{
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return int(std::round(n));
}

// A quality signal whose text is one of these makes its binding bad.
bool qualitySignalIsBad(const QString &text)
{
    // An empty text is not bad, so a quality signal without a value leaves the binding's quality
    // as it was.
    const QString t = text.trimmed();
    return t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("bad"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("timeout"), Qt::CaseInsensitive) == 0;
}

// Key and label of each "key=label" item, or the item as both.
QVector<NameValue> optionItems(const QString &text)
{
    QVector<NameValue> items;
    for (const QString &item : splitOptions(text, QLatin1Char(','))) {
        const int eq = item.indexOf(QLatin1Char('='));
        // The equals sign must follow at least one character. "1=On" gives key "1" and label "On",
        // while "=On" has no key and is kept whole as both.
        if (eq > 0)
            items.append({item.left(eq).trimmed(), item.mid(eq + 1).trimmed()});
        else
            items.append({item, item});
    }
    return items;
}

QString optionsText(const QVariantMap &props)
{
    const QString options = props.value(QStringLiteral("options")).toString();
    return options.isEmpty() ? props.value(QStringLiteral("items")).toString() : options;
}

// A missing, unreadable, oversized or refused drawing gives the same empty result, and callers
// then leave svgText unset. The size is tested before the read, so a huge file is not loaded
// first.
QByteArray readSafeSvg(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxSvgBytes)
        return QByteArray();
    const QByteArray bytes = file.readAll();
    return sceneSvgIsSafe(bytes) ? bytes : QByteArray();
}

// A value is matched against the keys first and taken as a position second. With
// "10=Slow,20=Fast", the value 20 matches the key and shows "Fast"; the value 1 matches no key and
// shows "Fast" as the item at position 1.
void applyChoiceList(QVariantMap &props)
{
    const QVector<NameValue> items = optionItems(optionsText(props));
    QString v = props.value(QStringLiteral("value")).toString();
    if (v.isEmpty() && props.contains(QStringLiteral("value")))
        v = QString::number(toNumber(props.value(QStringLiteral("value"))), 'g', 6);
    QString text = v;
    int index = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).name == v) {
            index = i;
            break;
        }
    }
    bool isInt = false;
    const int n = v.toInt(&isInt);
    if (index >= 0)
        text = items.at(index).value;
    else if (isInt && n >= 0 && n < items.size())
        text = items.at(n).value;
    // A whole number outside the list is kept as it is: 7 in a list of two gives selectedIndex 7,
    // the text "7" and no selected row. A value that is neither a key nor a whole number selects
    // row 0 but keeps its own text.
    const int selected = index >= 0 ? index : (isInt ? n : 0);
    QVariantList rows;
    for (int i = 0; i < items.size(); ++i)
        rows.append(QVariantMap{{QStringLiteral("key"), items.at(i).name},
                                {QStringLiteral("label"), items.at(i).value},
                                {QStringLiteral("selected"), i == selected}});
    props[QStringLiteral("text")] = text;
    props[QStringLiteral("selectedIndex")] = selected;
    props[QStringLiteral("optionRows")] = rows;
}

// The code comes from the text, then from the value, then from a fixed sample, so there is
// something to encode in each case. Modules are written row by row as one string of 1 and 0; the
// module at column x of row y stands at y * moduleW + x.
void applyCode(QVariantMap &props, bool qr)
{
    QString code = props.value(QStringLiteral("text")).toString();
    if (code.isEmpty())
        code = props.value(QStringLiteral("value")).toString();
    if (code.isEmpty())
        code = qr ? QStringLiteral("HMI") : QStringLiteral("HMI-001");
    const CodeMatrix m = qr ? encodeQr(code) : encodeCode128(code);
    QString modules;
    modules.reserve(m.width * m.height);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x)
            modules.append(m.at(x, y) ? QLatin1Char('1') : QLatin1Char('0'));
    }
    props[QStringLiteral("moduleW")] = m.width;
    props[QStringLiteral("moduleH")] = m.height;
    props[QStringLiteral("modules")] = modules;
    props[QStringLiteral("codeText")] = code;
}

void applyCalendar(QVariantMap &props)
{
    QDate date = QDate::currentDate();
    const qint64 t = qint64(toNumber(props.value(QStringLiteral("value"))));
    // The value is read as year, month and day in one number: 20240315 gives 2024, 3 and 15.
    // 20240231 lies in the range but names no real day, so today's date stays, as it does for a
    // number outside the range.
    if (t >= 19700101 && t <= 20991231) {
        const QDate named(int(t / 10000), int((t / 100) % 100), int(t % 100));
        if (named.isValid())
            date = named;
    }
    props[QStringLiteral("year")] = date.year();
    props[QStringLiteral("month")] = date.month();
    props[QStringLiteral("selectedDay")] = date.day();
    props[QStringLiteral("daysInMonth")] = date.daysInMonth();
    // Qt counts weekdays from 1 for Monday to 7 for Sunday.
    props[QStringLiteral("firstWeekday")] = QDate(date.year(), date.month(), 1).dayOfWeek();
    props[QStringLiteral("title")] = date.toString(QStringLiteral("yyyy-MM"));
}

// Places the value between min and max, which default to 0 and 100. With 0 to 200, a value of 50
// gives a ratio of 0.25 and 25 percent. An arc without a value is drawn full.
void applyBar(QVariantMap &props, bool arcWithoutValue)
{
    const double min = props.contains(QStringLiteral("min")) ? toNumber(props.value(QStringLiteral("min"))) : 0.0;
    const double max = props.contains(QStringLiteral("max")) ? toNumber(props.value(QStringLiteral("max"))) : 100.0;
    const double value = arcWithoutValue ? max : toNumber(props.value(QStringLiteral("value")));
    double ratio = 0.0;
    // An empty or reversed range would divide by zero or turn the scale round, so its ratio stays
    // 0.
    if (min < max) {
        ratio = (value - min) / (max - min);
        // NaN is replaced before the percentage is made, since converting it to int has no defined
        // result.
        ratio = std::isnan(ratio) ? 0.0 : qBound(0.0, ratio, 1.0);
    }
    props[QStringLiteral("ratio")] = ratio;
    props[QStringLiteral("percent")] = int(ratio * 100 + 0.5);
}

void applySymbolAnimation(QVariantMap &props, const QString &type)
{
    // "none" is handled like an empty setting, so these symbols get their default movement in both
    // cases. A default movement runs on "active" unless the element names its own condition.
    const QString a = props.value(QStringLiteral("animType")).toString().trimmed().toLower();
    if (!a.isEmpty() && a != QLatin1String("none"))
        return;
    props[QStringLiteral("animType")] =
        type == QLatin1String("ConveyorSymbol") ? QStringLiteral("moveX") : QStringLiteral("rotate");
    if (props.value(QStringLiteral("animWhen")).toString().trimmed().isEmpty())
        props[QStringLiteral("animWhen")] = QStringLiteral("active");
}

} // namespace

bool isSceneType(const QString &type)
{
    return type == QLatin1String("Scene") || type.startsWith(QLatin1String("Scene_"));
}

// Drivers may come as JSON text or as a structured value. Text that parses to neither an array nor
// an object gives a null value.
QJsonValue sceneDriversJson(const QVariant &raw)
{
    if (raw.type() == QVariant::String) {
        const QJsonDocument doc = QJsonDocument::fromJson(raw.toString().toUtf8());
        return doc.isArray() ? QJsonValue(doc.array()) : doc.isObject() ? QJsonValue(doc.object()) : QJsonValue();
    }
    return QJsonValue::fromVariant(raw);
}

// Turns a value into an option key by the same order as applyChoiceList: exact key first, position
// second. With "10=Slow,20=Fast", a value of 0 gives "10". The key is left untouched when the
// result is false.
bool optionKeyForValue(const Element &element, const QVariant &value, QString *key)
{
    const QVector<NameValue> items = optionItems(optionsText(element.props));
    if (items.isEmpty() || !key)
        return false;
    const QString v = value.toString();
    for (const NameValue &item : items) {
        if (item.name == v) {
            *key = v;
            return true;
        }
    }
    // A fraction is cut off, so 1.9 means position 1.
    const int n = int(toNumber(value));
    if (n < 0 || n >= items.size())
        return false;
    *key = items.at(n).name;
    return true;
}

// This is how a view learns what it depends on: while a collector is set, each named tag read here
// is noted in it. View code that read the bus directly would leave the tag out, and the cached
// view would not be renewed when that tag changed.
TagValue Engine::readTag(const QString &tagId) const
{
    if (m_viewCollector && !tagId.isEmpty())
        m_viewCollector->tags.insert(tagId);
    return m_tagBus.value(tagId, currentChannel());
}

QString Engine::bindingVarFor(const Element &element, const QString &prop)
{
    // The first binding of the property counts. The result is also empty when that binding has no
    // variable, so an empty answer does not prove that the property is unbound.
    for (const Binding &b : element.bindings) {
        if (b.prop == prop)
            return b.var;
    }
    return QString();
}

int Engine::elementMinLevel(const Element &element)
{
    // A missing or non-numeric level reads as 0.
    return element.props.value(QStringLiteral("minLevel")).toInt();
}

int Engine::effectiveLevel() const
{
    return m_session.effectiveLevel(Session::sideOf(currentChannel()));
}

QString Engine::sessionUserId(const QString &channel) const
{
    return m_session.userId(Session::sideOf(channel));
}

// A full id wins over a relative one. From "fp/line1/main", the reference "detail" is tried as
// "fp/line1/detail". A reference that names no screen gives an empty string, so callers do not
// receive an id that cannot be opened.
QString Engine::resolveScreenRef(const QString &ref, const QString &currentScreenId) const
{
    const QString t = ref.trimmed();
    if (t.isEmpty())
        return QString();
    if (m_pack.hasScreen(t))
        return t;
    QString candidate = t;
    if (!t.contains(QLatin1Char('/')) && currentScreenId.startsWith(QLatin1String("fp/"))) {
        const int slash = currentScreenId.lastIndexOf(QLatin1Char('/'));
        // An id with a single slash counts as the folder itself: from "fp/main", "detail" is
        // looked for as "fp/main/detail".
        const QString folder = slash > 2 ? currentScreenId.left(slash) : currentScreenId;
        candidate = folder + QLatin1Char('/') + t;
    }
    return m_pack.hasScreen(candidate) ? candidate : QString();
}

// An unknown screen gives an empty map, which screenView uses as its sign to add no elements.
QVariantMap Engine::screenFrame(const QString &screenId) const
{
    const auto it = m_pack.screens.constFind(screenId);
    if (it == m_pack.screens.constEnd())
        return QVariantMap();
    return {{QStringLiteral("screenId"), it->screenId},
            {QStringLiteral("name"), it->name},
            {QStringLiteral("width"), it->width},
            {QStringLiteral("height"), it->height},
            {QStringLiteral("background"), m_pack.theme.resolveColor(it->background)},
            {QStringLiteral("elements"), QVariantList()}};
}

QVariantMap Engine::screenView(const QString &screenId, ElementTexts *texts)
{
    QVariantMap view = screenFrame(screenId);
    if (!view.isEmpty())
        view.insert(QStringLiteral("elements"), screenElementViews(screenId, texts));
    return view;
}

// A layer is drawn for a screen, a session side and a language.
QString Engine::layerKey(const QString &screenId) const
{
    // The side decides the access level an element is drawn for, and the language its translated
    // texts. Channels that agree in all three parts share one layer, so nothing that differs
    // between such channels may be kept in a reusable entry.
    const QString channel = currentChannel();
    return screenId + QLatin1Char('\n') + QString::number(int(Session::sideOf(channel))) + QLatin1Char('\n')
           + m_channelLanguages.value(channel, m_config.operatorLocale).trimmed();
}

// The elements are worked out at the first request and then served from m_screenElements. An empty
// result is kept as well, because the test is for the entry and not for its content.
const QVector<Element> &Engine::screenElements(const QString &screenId)
{
    auto it = m_screenElements.find(screenId);
    if (it == m_screenElements.end())
        it = m_screenElements.insert(screenId, effectiveElements(screenId));
    return *it;
}

void Engine::refreshElementView(ElementViewCache::Layer &layer, ElementViewCache::Entry &entry, const Element &element,
                                ViewCollector *outer)
{
    // The element gets a collector of its own, so the tags noted are exactly those of this
    // element. The caller's collector is put back at the end and receives only the trend flag
    // here; screenElementViews hands it the tags of the whole layer.
    ViewCollector *const before = m_viewCollector;
    ViewCollector own;
    m_viewCollector = &own;
    if (!entry.baseKnown) {
        entry.base = elementBaseProps(element);
        entry.baseKnown = true;
    }
    entry.view = elementView(element, entry.base);
    if (layer.withTexts)
        updateElementText(entry.text, entry.view);
    QStringList tags = own.tags.values();
    // The list comes out of a set, whose order is not fixed. The same tags in another order merely
    // cause the layer's tag union and index to be built again.
    if (tags != entry.tags) {
        entry.tags = tags;
        layer.tagsKnown = false;
        layer.indexKnown = false;
    }
    entry.stamp = m_elementViews.stamp();
    // Panels and calendars read more than their tags; a session tag differs per channel.
    const bool reusable = !own.trend && !kLiveTypes.contains(element.type) && !m_tagBus.anySessionTag(own.tags);
    // The index depends on which entries are drawn at every view, so a change of this flag makes
    // it out of date even when the tags are the same.
    if (reusable != entry.reusable)
        layer.indexKnown = false;
    entry.reusable = reusable;
    entry.valueOnly = viewFollowsValuesOnly(element, entry.base);
    if (outer)
        outer->trend = outer->trend || own.trend;
    m_viewCollector = before;
}

// A value view reads the same tags as before, so its set stays as it is. Refreshing one reads
// engine state only: while the engine's thread waits, a few workers share a large layer's.
void Engine::refreshValueViews(ElementViewCache::Layer &layer, const QVector<Element> &elements, const QVector<int> *look)
{
    // The stale entries are gathered before anything is changed, so the work can be divided by
    // position in this list. Entries that need a full rebuild are passed over and left to the
    // caller's own loop.
    QVector<int> stale;
    const auto consider = [&](int i) {
        const ElementViewCache::Entry &entry = layer.entries.at(i);
        if (entry.reusable && entry.valueOnly && !m_elementViews.fresh(entry))
            stale.append(i);
    };
    if (look) {
        for (int i : *look)
            consider(i);
    } else {
        for (int i = 0; i < elements.size(); ++i)
            consider(i);
    }
    if (stale.isEmpty())
        return;
    // Unlisting changes data shared by the whole layer, so it is done on this thread before any
    // worker starts. It also makes screenElementViews copy the new view into its list.
    for (int i : qAsConst(stale))
        ElementViewCache::unlist(layer, i);
    ViewCollector *outer = m_viewCollector;
    // With a collector set, the workers would all insert into one set at once. Nothing is lost by
    // leaving it out, as the entry keeps the tags of its last full view.
    m_viewCollector = nullptr;
    const quint64 stamp = m_elementViews.stamp();
    // Detached here, once: the workers must not each run the vector's sharing check on their own.
    ElementViewCache::Entry *const entries = layer.entries.data();
    auto refreshPart = [&](int from, int to) {
        for (int n = from; n < to; ++n) {
            ElementViewCache::Entry &entry = entries[stale.at(n)];
            // The old view is moved in and comes back changed, so an element's unchanged
            // properties need not be built again. Each index occurs in one part only, so no two
            // threads touch the same entry.
            entry.view = elementValueView(elements.at(stale.at(n)), std::move(entry.view));
            entry.stamp = stamp;
            // The web form is written here too: the workers share it while the engine waits anyway.
            if (layer.withTexts && !entry.text.json.isEmpty())
                updateElementValues(entry.text, entry.view);
            else if (layer.withTexts)
                updateElementText(entry.text, entry.view);
        }
    };
    // This thread takes a part too, hence the extra one. With four workers, 3500 stale views give
    // min(5, 3), so three parts; 1999 give one part and are done here without a worker.
    const int parts = std::min(m_viewWorkers.maxThreadCount() + 1, int(stale.size()) / kValueViewsPerWorker);
    if (parts <= 1) {
        refreshPart(0, stale.size());
    } else {
        QSemaphore done;
        for (int part = 1; part < parts; ++part) {
            // The end of one part is computed like the start of the next, so rounding leaves no
            // gap. 3500 views in three parts are split at 1166 and 2333.
            const int from = int(stale.size()) * part / parts;
            const int to = int(stale.size()) * (part + 1) / parts;
            // The lambda holds references to locals of this function. That works because the
            // acquire below waits for each started part before they go out of scope.
            m_viewWorkers.start(QRunnable::create([&refreshPart, &done, from, to]() {
                refreshPart(from, to);
                done.release();
            }));
        }
        refreshPart(0, int(stale.size()) / parts);
        done.acquire(parts - 1);
    }
    m_viewCollector = outer;
}

// Brings the layer of this screen up to date and returns its views in element order. Value views
// go first, so the loop after them finds those fresh and rebuilds what is left; only then is the
// layer marked as checked. With texts given, the web forms and ids are filled in from the same
// layer.
QVariantList Engine::screenElementViews(const QString &screenId, ElementTexts *texts)
{
    if (!m_pack.hasScreen(screenId))
        return QVariantList();
    m_renderScreen = screenId;
    const QVector<Element> &elements = screenElements(screenId);
    ElementViewCache::Layer &layer = m_elementViews.layer(layerKey(screenId), elements.size());
    // A layer read with its web forms for the first time writes them all.
    if (texts && !layer.withTexts) {
        layer.withTexts = true;
        layer.checked = false;
    }
    QVariantList &views = layer.views;
    // The list is filled with blanks and every entry marked as not listed, so that visiting the
    // entries puts each view in its place.
    if (views.size() != elements.size()) {
        views.clear();
        views.reserve(elements.size());
        for (int i = 0; i < elements.size(); ++i) {
            views.append(QVariant());
            layer.entries[i].listed = false;
        }
    }
    // After a change only the entries of the changed tags (and those drawn at every view) are looked at.
    QVector<int> look;
    // False means that the layer cannot name its candidates, and every element is then visited;
    // the index list is used only when this is true.
    const bool some = m_elementViews.candidates(layer, &look);
    refreshValueViews(layer, elements, some ? &look : nullptr);
    ViewCollector *outer = m_viewCollector;
    // A form changes only with its view, so the entries listed anew are the ones whose form may differ.
    QVector<int> relisted;
    const auto visit = [&](int i) {
        ElementViewCache::Entry &entry = layer.entries[i];
        // The order matters: a stale entry is unlisted and rebuilt first, and the next test then
        // copies its view. Entries renewed by refreshValueViews are fresh but unlisted, so they
        // skip the rebuild and are still copied.
        if (!m_elementViews.fresh(entry)) {
            ElementViewCache::unlist(layer, i);
            refreshElementView(layer, entry, elements.at(i), outer);
        }
        if (!entry.listed) {
            views[i] = entry.view;
            entry.listed = true;
            relisted.append(i);
        }
        // A view may have been built before web forms were wanted; its form is then still empty
        // although the view itself is fresh.
        if (texts && entry.text.json.isEmpty())
            updateElementText(entry.text, entry.view);
    };
    if (some) {
        for (int i : qAsConst(look))
            visit(i);
    } else {
        for (int i = 0; i < elements.size(); ++i)
            visit(i);
    }
    layer.unlisted.clear();
    // Marked after the visits, since a layer marked earlier could pass over entries that are still
    // stale.
    m_elementViews.checked(layer);
    if (layer.withTexts)
        m_elementViews.syncTexts(layer, relisted);
    if (texts) {
        texts->elements = layer.texts;
        texts->serial = layer.textsSerial;
        texts->revision = layer.textsRevision;
        texts->changed = layer.textsChanged;
    }
    if (texts) {
        // Kept with the layer, so a display compares an unchanged layout in constant time.
        if (layer.ids.size() != elements.size()) {
            layer.ids.clear();
            for (const Element &element : elements)
                layer.ids.append(element.id);
        }
        texts->ids = layer.ids;
    }
    if (outer) {
        // The union of the layer's tags is kept while no element's tags change: a screen of
        // thousands of tags would otherwise gather them again at every change.
        if (!layer.tagsKnown) {
            layer.tags.clear();
            for (const ElementViewCache::Entry &entry : qAsConst(layer.entries)) {
                for (const QString &tag : entry.tags)
                    layer.tags.insert(tag);
            }
            layer.tagsKnown = true;
        }
        // A first layer can hand over its set as a whole; a second one, such as a popup over a
        // screen, has to be merged into what is there.
        if (outer->tags.isEmpty())
            outer->tags = layer.tags;
        else
            outer->tags.unite(layer.tags);
    }
    m_renderScreen.clear();
    return views;
}

// Renews stale entries ahead of the next view without building the list of views. The entries stay
// unlisted, so screenElementViews still copies them later. A screen that has no layer yet is not
// given one here.
void Engine::warmElementViews(const QString &screenId)
{
    if (!m_pack.hasScreen(screenId))
        return;
    const QVector<Element> &elements = screenElements(screenId);
    ElementViewCache::Layer *layer = m_elementViews.findLayer(layerKey(screenId), elements.size());
    if (!layer)
        return;
    m_renderScreen = screenId;
    QVector<int> look;
    const bool some = m_elementViews.candidates(*layer, &look);
    refreshValueViews(*layer, elements, some ? &look : nullptr);
    // What is rebuilt at every view anyway is left to the view.
    const auto visit = [&](int i) {
        ElementViewCache::Entry &entry = layer->entries[i];
        // Entries that are not reusable would be built again at the next view in any case, so
        // building them here would be wasted.
        if (entry.reusable && !m_elementViews.fresh(entry)) {
            ElementViewCache::unlist(*layer, i);
            refreshElementView(*layer, entry, elements.at(i), nullptr);
        }
    };
    if (some) {
        for (int i : qAsConst(look))
            visit(i);
    } else {
        for (int i = 0; i < elements.size(); ++i)
            visit(i);
    }
    m_elementViews.checked(*layer);
    m_renderScreen.clear();
}

void Engine::warmChannelViews()
{
    m_viewWarmQueued = false;
    QSet<QString> warmed;
    for (const QString &channel : m_navigator.channels()) {
        const QString key = viewKey(channel);
        // Channels with the same view key share their views, so one of them is enough.
        if (warmed.contains(key))
            continue;
        warmed.insert(key);
        // The warm-up works on behalf of this channel, and the mark is taken away again before the
        // next one.
        m_viewChannel = channel;
        warmElementViews(m_navigator.currentScreen(channel));
        const QString top = m_navigator.topPopup(channel);
        if (!top.isEmpty())
            warmElementViews(top);
        m_viewChannel.clear();
    }
}

// The part of a view that depends on no tag: catalogue defaults, overridden by the element's own
// properties. Colours are resolved last, so a theme name is translated whichever of the two
// supplied it. refreshElementView keeps the result and reuses it at each rebuild.
QVariantMap Engine::elementBaseProps(const Element &element) const
{
    QVariantMap props = m_pack.catalog.find(element.type).defaultProps;
    for (auto it = element.props.cbegin(); it != element.props.cend(); ++it)
        props.insert(it.key(), it.value());
    for (const QString &key : kColourProps) {
        const auto colour = props.find(key);
        if (colour != props.end())
            *colour = m_pack.theme.resolveColor(colour->toString());
    }
    return props;
}

QVariantMap Engine::elementView(const Element &element)
{
    return elementView(element, elementBaseProps(element));
}

// Writes the bound values over the properties in binding order and reports the quality and whether
// "active" and "flow" were bound. Geometry bindings are left to elementView, and any property not
// handled here is passed over.
Engine::BoundValues Engine::applyBoundValues(const Element &element, QVariantMap &props)
{
    BoundValues bound;
    bound.quality = QStringLiteral("good");
    QString &quality = bound.quality;
    bool &hasActiveBinding = bound.active;
    bool &hasFlowBinding = bound.flow;
    for (const Binding &b : element.bindings) {
        QString bindingQuality = QStringLiteral("good");
        QVariant v;
        if (!b.expr.isEmpty()) {
            // An expression keeps the quality "good" from above; quality signals are looked up
            // only for plain tag bindings.
            v = evalBinding(b);
        } else {
            const TagValue tag = readTag(b.var);
            v = tag.value;
            if (!b.var.isEmpty()) {
                bindingQuality = tag.quality;
                // A signal named by the binding wins over the one in the tag's definition. It is
                // read through readTag, so a change of the signal renews the view as well.
                const QString signal = b.quality.isEmpty() ? tagDefOf(m_tagDefs, b.var).qualityVar : b.quality;
                if (!signal.isEmpty() && qualitySignalIsBad(readTag(signal).value.toString()))
                    bindingQuality = QStringLiteral("bad");
            }
        }
        // The quality is kept for the whole element and a later good binding does not reset it.
        // After a bad binding, the text and value bindings that follow show "---" even if their
        // own tags are good, while those before it keep what they showed.
        if (!isGood(bindingQuality))
            quality = bindingQuality;
        const QString &prop = b.prop;
        if (prop == QLatin1String("visible") || prop == QLatin1String("enable") || prop == QLatin1String("active")
            || prop == QLatin1String("flow")) {
            props[prop] = toBool(v);
            hasActiveBinding = hasActiveBinding || prop == QLatin1String("active");
            hasFlowBinding = hasFlowBinding || prop == QLatin1String("flow");
        } else if (prop == QLatin1String("text")) {
            props[prop] = isGood(quality) ? QVariant(v.toString()) : QVariant(QStringLiteral("---"));
        } else if (prop == QLatin1String("value")) {
            props[prop] = isGood(quality) ? v : QVariant(QStringLiteral("---"));
        } else if (prop == QLatin1String("background")) {
            const QString c = m_pack.theme.resolveColor(v.toString());
            // A text that is no colour leaves the element's configured background in place.
            if (QColor::isValidColor(c))
                props[prop] = c;
        }
    }
    return bound;
}

void Engine::applyWriteFailure(const Element &element, QVariantMap &props)
{
    // Write failure of the first tag that has one, bindings before actions.
    QString writeError;
    const auto failed = [&](const QString &var) {
        if (var.isEmpty())
            return false;
        // The tag is noted before the lookup, even when it has no failure. A button that only
        // writes a tag does not read it elsewhere, and without this its view would not depend on
        // that tag at all.
        if (m_viewCollector)
            m_viewCollector->tags.insert(var);
        const auto failure = m_writeFailures.constFind(var);
        if (failure == m_writeFailures.constEnd())
            return false;
        writeError = *failure;
        return true;
    };
    bool found = false;
    for (auto b = element.bindings.cbegin(); !found && b != element.bindings.cend(); ++b)
        found = failed(b->var);
    for (auto a = element.actions.cbegin(); !found && a != element.actions.cend(); ++a)
        found = failed(a->var);
    // Set to false as well as true, so a view that is reused does not keep an old failure mark.
    props[QStringLiteral("writeFailed")] = !writeError.isEmpty();
    if (!writeError.isEmpty())
        props[QStringLiteral("writeError")] = writeError;
}

// Decides whether elementValueView may stand in for a full rebuild. Each binding has to be a plain
// tag on "text" or "value", as anything else can change properties that the short way does not
// touch. An element without bindings qualifies too. A property that elementView newly derives from
// a value needs its type excluded here.
bool Engine::viewFollowsValuesOnly(const Element &element, const QVariantMap &base)
{
    // Types whose view derives more from a value than the value itself.
    static const QSet<QString> derivedTypes = {
        QStringLiteral("EnumText"), QStringLiteral("ComboBox"), QStringLiteral("Roller"), QStringLiteral("ListView"),
        QStringLiteral("QrCode"), QStringLiteral("Barcode"), QStringLiteral("Calendar"), QStringLiteral("ProgressBar"),
        QStringLiteral("Arc"), QStringLiteral("Pipe"), QStringLiteral("GroupBox"), QStringLiteral("Scene"),
        QStringLiteral("Lamp"), QStringLiteral("Image"), QStringLiteral("Gif"), QStringLiteral("Button"),
        QStringLiteral("ToggleButton"), QStringLiteral("ImageButton"), QStringLiteral("Switch"), QStringLiteral("CheckBox"),
        QStringLiteral("RadioButton")};
    // A "writeError" from the pack rules the element out, because elementValueView removes that
    // key and could not bring the pack's text back.
    if (kLiveTypes.contains(element.type) || derivedTypes.contains(element.type) || isSceneType(element.type)
        || base.contains(QStringLiteral("writeError")))
        return false;
    for (const Binding &b : element.bindings) {
        if (!b.expr.isEmpty() || b.var.isEmpty() || (b.prop != QLatin1String("text") && b.prop != QLatin1String("value")))
            return false;
    }
    return true;
}

// Starts from the last view, not from the base, and renews the bound text or value, the write
// failure and the quality. Access, geometry, fonts and assets are carried over, so it fits only
// elements accepted by viewFollowsValuesOnly.
QVariantMap Engine::elementValueView(const Element &element, QVariantMap view)
{
    const BoundValues bound = applyBoundValues(element, view);
    // The pack gives such an element no write error of its own: one shown before is gone unless it failed again.
    view.remove(QStringLiteral("writeError"));
    applyWriteFailure(element, view);
    view[QStringLiteral("quality")] = bound.quality;
    return view;
}

QVariantMap Engine::elementView(const Element &element, QVariantMap props)
{
    const ComponentDef &component = m_pack.catalog.find(element.type);
    const BoundValues bound = applyBoundValues(element, props);
    QString quality = bound.quality;
    const bool hasActiveBinding = bound.active;
    const bool hasFlowBinding = bound.flow;

    // The first action that toggles, writes or pulses a tag decides the state; later ones are
    // ignored. Bad quality of that tag becomes the element's quality, although the state is still
    // taken from its value.
    if (!hasActiveBinding && kSwitchTypes.contains(element.type)) {
        for (const Action &a : element.actions) {
            if (a.var.isEmpty()
                || (a.cmd != QLatin1String("toggle") && a.cmd != QLatin1String("write")
                    && a.cmd != QLatin1String("momentary")))
                continue;
            const TagValue r = readTag(a.var);
            if (!isGood(r.quality))
                quality = r.quality;
            props[QStringLiteral("active")] = toBool(r.value);
            break;
        }
    }

    // Access.
    const bool allowed =
        element.type == QLatin1String("LoginPanel") || effectiveLevel() >= elementMinLevel(element);
    QString accessMode = props.value(QStringLiteral("accessMode")).toString();
    if (accessMode.isEmpty())
        accessMode = props.value(QStringLiteral("authMode")).toString();
    if (accessMode.isEmpty())
        accessMode = QStringLiteral("disable");
    // The defaults come first and the refusal last, so a binding that sets "visible" or "enable"
    // to true cannot override a missing level. Mode "hide" clears "visible"; any other text clears
    // "enable".
    if (!props.contains(QStringLiteral("visible")))
        props[QStringLiteral("visible")] = true;
    if (!props.contains(QStringLiteral("enable")))
        props[QStringLiteral("enable")] = true;
    if (!allowed)
        props[accessMode == QLatin1String("hide") ? QStringLiteral("visible") : QStringLiteral("enable")] = false;

    // Font scale to the device's width.
    if (m_config.fontScale == QLatin1String("auto") && m_config.deviceWidth >= 1
        && props.contains(QStringLiteral("fontSize"))) {
        const auto start = m_pack.screens.constFind(m_pack.startupScreenId);
        const int s = start == m_pack.screens.constEnd() ? 800 : start->width;
        // Scaled by device width over start screen width: at 1200 over 800 a size of 15 becomes
        // 22.5 and is rounded to 23. At 400 over 800 a size of 14 would be 7 and is raised to 10.
        const double f = double(m_config.deviceWidth) / double(qMax(1, s));
        const int size = int(f * props.value(QStringLiteral("fontSize")).toInt() + 0.5);
        props[QStringLiteral("fontSize")] = qMax(10, size);
    }

    // Filled in before the type-specific steps below, which read both properties. The default
    // value of 0 is also what the state table further down must tell apart from a value the
    // element really has.
    if (!props.contains(QStringLiteral("active")))
        props[QStringLiteral("active")] = false;
    if (!props.contains(QStringLiteral("value")))
        props[QStringLiteral("value")] = 0;

    if (element.type == QLatin1String("Pipe")) {
        // A pipe that neither binds nor sets "flow" follows its "active" state instead.
        if (!hasFlowBinding && !props.contains(QStringLiteral("flow")))
            props[QStringLiteral("flow")] = toBool(props.value(QStringLiteral("active")));
        else
            props[QStringLiteral("flow")] = toBool(props.value(QStringLiteral("flow")));
        props[QStringLiteral("showFlow")] =
            props.contains(QStringLiteral("showFlow")) ? toBool(props.value(QStringLiteral("showFlow"))) : true;
    }

    const QString textKey = props.value(QStringLiteral("textKey")).toString();
    // A text bound to a tag is not replaced by the translation. Otherwise the present text is
    // passed along with the key.
    if (!textKey.isEmpty() && bindingVarFor(element, QStringLiteral("text")).isEmpty())
        props[QStringLiteral("text")] = translate(textKey, props.value(QStringLiteral("text")).toString());

    if (element.type == QLatin1String("GroupBox")) {
        QString title = props.value(QStringLiteral("text")).toString();
        if (title.isEmpty())
            title = props.value(QStringLiteral("title")).toString();
        if (title.isEmpty())
            title = QStringLiteral("Group");
        props[QStringLiteral("title")] = title;
        props[QStringLiteral("text")] = title;
    }

    applyWriteFailure(element, props);

    // Identity and geometry.
    props[QStringLiteral("id")] = element.id;
    props[QStringLiteral("type")] = element.type;
    int geometry[4] = {element.x, element.y, element.w, element.h};
    const QString names[4] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")};
    for (const Binding &b : element.bindings) {
        // Gives the position in x, y, w, h; a result of 4 means that the binding is for some other
        // property.
        const int i = int(std::find(names, names + 4, b.prop) - names);
        if (i >= 4)
            continue;
        QVariant v;
        if (!b.expr.isEmpty()) {
            v = evalBinding(b);
        } else {
            const TagValue tag = readTag(b.var);
            // With bad quality the element keeps the position or size from the pack rather than
            // jumping to a value that cannot be relied on.
            if (!b.var.isEmpty() && !isGood(tag.quality))
                continue;
            v = tag.value;
        }
        geometry[i] = roundHalfAway(toNumber(v));
        if (i >= 2 && geometry[i] < 1)
            geometry[i] = 1;
    }
    // Sizes are limited to at least 1 once more, because a width or height taken from the pack has
    // not passed the limit in the loop above. Positions may be negative.
    for (int i = 0; i < 4; ++i)
        props[names[i]] = i >= 2 ? qMax(1, geometry[i]) : geometry[i];
    props[QStringLiteral("z")] = element.z;
    props[QStringLiteral("quality")] = quality;

    // Component assets.
    const bool symbol = component.kind == QLatin1String("symbol");
    const bool svgRenderer = component.renderer == QLatin1String("svg");
    if (symbol || svgRenderer || component.renderer == QLatin1String("image")) {
        const QString p = m_pack.catalog.resolveResource(element.type, m_pack.root);
        if (!p.isEmpty()) {
            props[QStringLiteral("src")] = p;
            // Scenes are left out because their drawing may still be replaced by one the element
            // names; it is read further down, once "src" is final.
            if (!isSceneType(element.type) && (symbol || svgRenderer)) {
                const QByteArray svg = readSafeSvg(p);
                if (!svg.isEmpty())
                    props[QStringLiteral("svgText")] = QString::fromUtf8(svg);
            }
        }
    }

    auto resolvePath = [&](const QString &key) {
        const QString text = props.value(key).toString();
        // Qt treats a path starting with ":/" as absolute, so it needs its own test to be resolved
        // through the pack. Other absolute paths are left alone.
        if (!text.isEmpty() && (QDir::isRelativePath(text) || text.startsWith(QLatin1String(":/"))))
            props[key] = m_pack.resolveResource(text);
    };
    const bool scene = isSceneType(element.type);
    // A gallery scene draws the catalogue's drawing unless the element names one of its own.
    if (scene && props.value(QStringLiteral("src")).toString().isEmpty())
        props[QStringLiteral("src")] = m_pack.catalog.resolveResource(element.type, m_pack.root);
    if (element.type == QLatin1String("Image") || element.type == QLatin1String("Gif") || scene)
        resolvePath(QStringLiteral("src"));
    if (scene) {
        const QByteArray svg = readSafeSvg(props.value(QStringLiteral("src")).toString());
        if (!svg.isEmpty()) {
            props[QStringLiteral("svgText")] = QString::fromUtf8(svg);
            // The search text is a prefix, so animateTransform and animateMotion elements are
            // found as well, in any case of letters.
            props[QStringLiteral("sceneTimed")] = svg.toLower().contains("<animate");
        }
        const QString prefix = props.value(QStringLiteral("varPrefix")).toString().trimmed();
        QVariantList drivers;
        for (const SceneDriver &d : parseSceneDrivers(sceneDriversJson(props.value(QStringLiteral("drivers"))))) {
            // The prefix lets one drawing serve several machines: "M1." and "speed" give the tag
            // "M1.speed". It is joined without a separator, so the dot has to be part of the
            // prefix.
            const QString var = prefix + d.var.trimmed();
            const TagValue tag = readTag(var);
            drivers.append(QVariantMap{{QStringLiteral("node"), d.node},
                                       {QStringLiteral("map"), d.map},
                                       {QStringLiteral("min"), d.min},
                                       {QStringLiteral("max"), d.max},
                                       {QStringLiteral("var"), var},
                                       {QStringLiteral("value"), toNumber(tag.value)},
                                       {QStringLiteral("on"), toBool(tag.value)}});
        }
        // The configured drivers are replaced by rows that carry the current value. This is done
        // on the view's own copy; the base keeps the configuration for the next rebuild.
        props[QStringLiteral("drivers")] = drivers;
    }
    for (const QString &key : {QStringLiteral("imageOff"), QStringLiteral("imageOn"), QStringLiteral("image")})
        resolvePath(key);
    if (props.contains(QStringLiteral("confirm")))
        props[QStringLiteral("confirm")] = toBool(props.value(QStringLiteral("confirm")));
    // The screens and the web page ask only when the element says so: a click or an entry
    // that writes a tag marked confirm must be asked about too.
    if (!props.value(QStringLiteral("confirm")).toBool() && inputAsksConfirmation(element))
        props[QStringLiteral("confirm")] = true;

    // Families.
    const QString &type = element.type;
    if (type == QLatin1String("EnumText") || type == QLatin1String("ComboBox") || type == QLatin1String("Roller")
        || type == QLatin1String("ListView"))
        applyChoiceList(props);
    if (type == QLatin1String("QrCode") || type == QLatin1String("Barcode"))
        applyCode(props, type == QLatin1String("QrCode"));
    if (type == QLatin1String("Calendar"))
        applyCalendar(props);
    if (type == QLatin1String("ProgressBar") || type == QLatin1String("Arc"))
        applyBar(props, type == QLatin1String("Arc") && bindingVarFor(element, QStringLiteral("value")).isEmpty()
                            && !element.props.contains(QStringLiteral("value")));
    if (type == QLatin1String("FanSymbol") || type == QLatin1String("MotorSymbol")
        || type == QLatin1String("PumpSymbol") || type == QLatin1String("ConveyorSymbol"))
        applySymbolAnimation(props, type);
    props[QStringLiteral("animEnabled")] = m_config.animEnabled;
    // Runs after the families, so it sees the properties they have set.
    applyDataPanel(element, props);

    static const QStringList stateTypes = {QStringLiteral("Lamp"),   QStringLiteral("Image"),
                                           QStringLiteral("Gif"),    QStringLiteral("Button"),
                                           QStringLiteral("ToggleButton"), QStringLiteral("ImageButton")};
    const QString states = props.value(QStringLiteral("states")).toString();
    if (stateTypes.contains(type) && !states.trimmed().isEmpty()) {
        // An element that neither binds nor sets a value carries the default 0: its active bit
        // picks the row then, or a state table on "active" would always show its 0 row.
        const bool ownValue = element.props.contains(QStringLiteral("value"))
                              || component.defaultProps.contains(QStringLiteral("value"))
                              || std::any_of(element.bindings.cbegin(), element.bindings.cend(),
                                             [](const Binding &b) { return b.prop == QLatin1String("value"); });
        QString v = ownValue ? props.value(QStringLiteral("value")).toString() : QString();
        // With bad quality the value reads "---", which is no state, so the active bit picks the
        // row: "1" when active, "0" otherwise.
        if (v.isEmpty() || v == QLatin1String("---"))
            v = toBool(props.value(QStringLiteral("active"))) ? QStringLiteral("1") : QStringLiteral("0");
        StateRow row;
        const bool hit = lookupStateRow(states, v, &row);
        props[QStringLiteral("stateHit")] = hit;
        // Without a matching row only stateHit is set, and the state colour, image and text are
        // not touched. In a matching row, empty fields are skipped in the same way.
        if (hit) {
            const QString colour = m_pack.theme.resolveColor(row.color);
            if (!colour.isEmpty())
                props[QStringLiteral("stateColor")] = colour;
            if (!row.image.isEmpty()) {
                props[QStringLiteral("stateImage")] = row.image;
                resolvePath(QStringLiteral("stateImage"));
            }
            if (!row.text.isEmpty())
                props[QStringLiteral("stateText")] = row.text;
        }
    }
    // The web page fetches pictures by their place in the pack; one outside it has none.
    QVariantMap packPaths;
    // The slash at the end makes the prefix test stop at a folder boundary: with the root
    // "/packs/a", a picture in "/packs/ab" does not match.
    const QString packRoot = QDir::cleanPath(QDir(m_pack.root).absolutePath()) + QLatin1Char('/');
    for (const QString &key : {QStringLiteral("imageOff"), QStringLiteral("imageOn"), QStringLiteral("image"),
                               QStringLiteral("src"), QStringLiteral("stateImage")}) {
        // Cleaning resolves ".." before the comparison, so "/packs/a/../b/on.png" is seen as
        // "/packs/b/on.png" and left out. "/packs/a/img/on.png" under the root "/packs/a" becomes
        // "img/on.png".
        const QString path = QDir::cleanPath(props.value(key).toString());
        if (QDir::isAbsolutePath(path) && path.startsWith(packRoot) && path.size() > packRoot.size())
            packPaths[key] = path.mid(packRoot.size());
    }
    if (!packPaths.isEmpty())
        props[QStringLiteral("res")] = packPaths;

    return props;
}

} // namespace Hmi
