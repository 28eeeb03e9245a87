/*
 * Turns an element's props and bindings, together with the tables in the paint context, into the
 * texts, numbers, colours and rows that get drawn. The three bound readers share one resolver, so
 * live values, bad quality and static props follow the same order in each, and the state lookup
 * builds on them. Colour helpers accept a null theme and use a default one instead. Rows, pens and
 * navigation items are returned as new vectors, whereas the recipe lookup returns a pointer into
 * the caller's vector.
 */
#include "HmiPaintCtx.h"

#include <tavrel/HmiTheme.h>

#include <hmi-schema/PropertyTexts.h>

#include <optional>

namespace {

// The resolved text of a prop, or nothing where the caller's fallback applies.
std::optional<QString> resolveBound(const HmiPaintCtx &ctx, const QString &prop)
{
    const HmiElement *e = ctx.element;
    if (!e)
        return std::nullopt;
    if (ctx.previewValues) {
        for (const HmiBinding &b : e->bindings) {
            if (b.prop != prop)
                continue;
            const auto it = ctx.previewValues->constFind(b.var);
            // A binding whose variable has no value yet does not end the search; a later binding
            // of the same prop may still supply one.
            if (it == ctx.previewValues->constEnd())
                continue;
            QString quality = b.quality;
            // The binding's own quality variable comes first; the tag's is used only when the
            // binding names none.
            if (quality.isEmpty() && ctx.tags) {
                if (const HmiTag *tag = hmiFindTag(*ctx.tags, b.var))
                    quality = tag->qualityVar;
            }
            // Bad quality replaces the value with a marker, which counts as a resolved text:
            // boundBool then gives false, not its fallback.
            if (!hmiQualityIsGood(ctx.previewValues, quality))
                return QStringLiteral("---");
            return it.value();
        }
    }
    // A prop that is bound but has no live value yields nothing, even if the element also stores a
    // static value for it. The static value serves unbound props only.
    for (const HmiBinding &b : e->bindings) {
        if (b.prop == prop)
            return std::nullopt;
    }
    const QJsonValue v = e->props.value(prop);
    // A missing prop, null, array or object has no plain text form here, so the caller's fallback
    // applies.
    if (!v.isString() && !v.isDouble() && !v.isBool())
        return std::nullopt;
    return e->propString(prop);
}

const HmiTheme &themeOrDefault(const HmiTheme *theme)
{
    // Built once on first use and kept for the whole run, so the returned reference stays valid.
    static const HmiTheme plain;
    return theme ? *theme : plain;
}

} // namespace

bool HmiPaintCtx::sameTables(const HmiPaintCtx &other) const
{
    // Pointer members are compared by address, so a table edited in place still counts as the
    // same. The element is left out, which lets contexts for different elements match. A new
    // member must be added here, or contexts that differ in it will compare equal.
    return previewValues == other.previewValues && assetLookup == other.assetLookup && alarms == other.alarms
           && recipes == other.recipes && trends == other.trends && nav == other.nav && users == other.users
           && userSettings == other.userSettings && previewUserId == other.previewUserId && tags == other.tags
           && runtime == other.runtime && locales == other.locales && previewLang == other.previewLang
           && alarmHistory == other.alarmHistory && trendHistory == other.trendHistory
           && ackedAlarms == other.ackedAlarms && previewMode == other.previewMode && pressed == other.pressed
           && enabled == other.enabled && scale == other.scale && activeScreenId == other.activeScreenId;
}

QString HmiPaintCtx::boundValue(const QString &prop, const QString &fallback) const
{
    // An empty resolved text is returned as it is; the fallback stands in only when nothing was
    // resolved.
    return resolveBound(*this, prop).value_or(fallback);
}

bool HmiPaintCtx::boundBool(const QString &prop, bool fallback) const
{
    const std::optional<QString> t = resolveBound(*this, prop);
    if (!t)
        return fallback;
    // Any other resolved text, such as "2" or "yes", is false and does not bring back the
    // fallback.
    return t->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || *t == QLatin1String("1");
}

double HmiPaintCtx::boundNumber(const QString &prop, double fallback) const
{
    // The fallback comes back exactly: it never passes through a rounded text.
    const std::optional<QString> t = resolveBound(*this, prop);
    double d = 0;
    if (t && Hmi::parseCNumber(*t, &d))
        return d;
    return fallback;
}

QString HmiPaintCtx::localeText(const QString &key, const QString &fallback) const
{
    if (!locales || key.isEmpty())
        return fallback;
    return hmiLookupLocale(*locales, key, previewLang ? *previewLang : locales->defaultLang, fallback);
}

bool hmiPropIsTrue(const HmiElement &element, const QString &prop)
{
    // Reads the static prop only: bindings are ignored and, unlike in boundBool, "1" is not true.
    return element.propString(prop).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool hmiResolveStateAppearance(const HmiPaintCtx &ctx, QString *color, QString *image, QString *text)
{
    if (!ctx.element)
        return false;
    const QString table = ctx.element->propString(QStringLiteral("states"));
    if (table.trimmed().isEmpty())
        return false;
    QString state = ctx.boundValue(QStringLiteral("value"), QString());
    // Without a "value" text the element acts as a two-state one: "active" selects row "1" or "0".
    if (state.isEmpty())
        state = ctx.boundBool(QStringLiteral("active"), false) ? QStringLiteral("1") : QStringLiteral("0");
    Hmi::StateRow row;
    if (!Hmi::lookupStateRow(table, state, &row))
        return false;
    // Each output may be null, and none is written unless a row was found.
    if (color)
        *color = row.color;
    if (image)
        *image = row.image;
    if (text)
        *text = row.text;
    return true;
}

QColor hmiValueBandColor(const HmiTheme *theme, const HmiElement &element, double value, const QColor &fallback)
{
    const QString c = Hmi::colorBandForValue(element.propString(QStringLiteral("ranges")), value);
    if (c.isEmpty())
        return fallback;
    return themeOrDefault(theme).color(c, fallback);
}

QColor hmiStateColor(const HmiTheme *theme, const HmiElement &element, bool on, const QString &onDefault,
                     const QString &offDefault)
{
    QString name = element.propString(on ? QStringLiteral("colorOn") : QStringLiteral("colorOff"));
    // The element's own colour name comes first, then the theme's lamp entry, with the caller's
    // default handed along as the fallback.
    if (name.isEmpty())
        name = on ? QStringLiteral("lampOn") : QStringLiteral("lampOff");
    return themeOrDefault(theme).color(name, QColor(on ? onDefault : offDefault));
}

QColor hmiJarLevelColor(const HmiTheme *theme, const HmiElement &element, double level)
{
    // The invalid colour passed as fallback signals that no band applied; a band that does apply
    // wins over the limits below.
    const QColor band = hmiValueBandColor(theme, element, level, QColor());
    if (band.isValid())
        return band;
    const HmiTheme &t = themeOrDefault(theme);
    const auto pick = [&](const char *prop, const char *fallback) {
        const QString f = QLatin1String(fallback);
        return t.color(element.propString(QLatin1String(prop), f), QColor(f));
    };
    // Both limits are inclusive and the low one is tested first. With the defaults 0 and 100,
    // level 0 is low, 50 normal and 100 high.
    if (level <= element.propNumber(QStringLiteral("lowLimit"), 0))
        return pick("colorLow", "#EF4444");
    if (level >= element.propNumber(QStringLiteral("highLimit"), 100))
        return pick("colorHigh", "#F59E0B");
    return pick("colorNormal", "#22C55E");
}

QColor hmiSeverityColor(const QString &severity)
{
    const QString s = severity.toLower();
    if (s == QLatin1String("warning"))
        return QColor(0xF5, 0x9E, 0x0B);
    if (s == QLatin1String("info"))
        return QColor(0x38, 0xBD, 0xF8);
    // Any other severity, an empty one included, gets the red of a serious alarm.
    return QColor(0xEF, 0x44, 0x44);
}

QVector<HmiAlarmDef> hmiCollectAlarmRows(const HmiElement &element, const QVector<HmiAlarmDef> *definitions,
                                         const QHash<QString, QString> *values, const QSet<QString> *acknowledged,
                                         bool live)
{
    QVector<HmiAlarmDef> candidates;
    if (definitions)
        candidates = *definitions;
    for (const Hmi::AlarmLine &line : Hmi::parseAlarmLines(element.propString(QStringLiteral("alarms")))) {
        HmiAlarmDef d;
        d.id = line.id;
        d.severity = line.severity;
        d.message = line.message;
        candidates.append(d);
    }
    QVector<HmiAlarmDef> rows;
    for (HmiAlarmDef &c : candidates) {
        if (c.id.isEmpty())
            continue;
        const bool acked = acknowledged && acknowledged->contains(c.id);
        if (live) {
            // Live lists drop inactive alarms before duplicates are looked for, so an inactive
            // definition does not hide a later entry with the same id. Entries without a variable
            // skip this test.
            if (!c.var.isEmpty() && !hmiAlarmIsActive(c, values))
                continue;
            if (acked)
                c.message += QStringLiteral(" [ACK]");
        }
        const QString prefix = c.group + QStringLiteral(": ");
        // Group "Pump" with message "Too hot" gives "Pump: Too hot"; an empty message is replaced
        // by the id, and a prefix already present is not repeated.
        if (!c.group.isEmpty() && !c.message.startsWith(prefix))
            c.message = prefix + (c.message.isEmpty() ? c.id : c.message);
        const bool seen = std::any_of(rows.cbegin(), rows.cend(), [&](const HmiAlarmDef &r) {
            return r.id.compare(c.id, Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            rows.append(c);
    }
    return rows;
}

QVector<Hmi::NameValue> hmiResolveTrendPens(const HmiElement &element, const QVector<HmiTrendDef> *trends,
                                            double *low, double *high)
{
    const QString id = element.propString(QStringLiteral("trendId"));
    if (!id.isEmpty() && trends) {
        if (const HmiTrendDef *def = hmiFindTrend(*trends, id)) {
            QVector<Hmi::NameValue> pens;
            for (const HmiTrendPen &p : def->pens)
                pens.append({p.var, p.color});
            if (low)
                *low = def->min;
            if (high)
                *high = def->max;
            // A definition without pens is passed over entirely: the code below overwrites its
            // limits too, so pens and range come from the same source.
            if (!pens.isEmpty())
                return pens;
        }
    }
    if (low)
        *low = element.propNumber(QStringLiteral("min"), 0);
    if (high)
        *high = element.propNumber(QStringLiteral("max"), 100);
    return Hmi::parsePairs(element.propString(QStringLiteral("pens"), QStringLiteral("PV=#22C55E")));
}

QVector<Hmi::NameValue> hmiResolveNavItems(const HmiElement &element, const HmiNav *nav)
{
    const QVector<Hmi::NameValue> items = Hmi::parsePairs(element.propString(QStringLiteral("items")));
    // The element's own items win; the project navigation is used only when there are none.
    if (!items.isEmpty() || !nav)
        return items;
    QVector<Hmi::NameValue> out;
    for (const HmiNavItem &n : nav->items)
        out.append({n.label.isEmpty() ? n.screenId : n.label, n.screenId});
    return out;
}

const HmiRecipe *hmiFindRecipe(const QVector<HmiRecipe> *recipes, const QString &id)
{
    if (!recipes || recipes->isEmpty())
        return nullptr;
    if (!id.isEmpty()) {
        for (const HmiRecipe &r : *recipes) {
            if (r.id.compare(id, Qt::CaseInsensitive) == 0)
                return &r;
        }
    }
    // An empty or unknown id selects the first recipe, so null means there are no recipes at all.
    // The pointer is valid only while the caller's vector stays unchanged.
    return &recipes->first();
}
