// The view state of the data panels: alarm views, recipes, login, menu,
// reports, trends, tables, the audit log and charts.

#include "Engine.h"

#include <palisade/history/HistoryStore.h>

#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/PropertyTexts.h>
#include <hmi-schema/script/ScriptValue.h>

#include <QDateTime>

namespace Hmi {

namespace {

// Commas and semicolons are the separators of the text rowsText builds, so a cell gives them up
// for spaces: "a,b;c" becomes "a b c". Left in, they would split one cell in two or start a new
// row. The text is taken by value, so the caller's cell keeps its own characters.
QString cellText(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    text.replace(QLatin1Char(';'), QLatin1Char(' '));
    return text;
}

// Packs the rows into one string, cells joined by commas and rows by semicolons: {A, 1} and {B, 2}
// give "A,1;B,2". An empty list gives an empty string.
QString rowsText(const QVector<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &cell : row)
            cells.append(cellText(cell));
        lines.append(cells.join(QLatin1Char(',')));
    }
    return lines.join(QLatin1Char(';'));
}

// Passes the rows on as nested lists with their cells unchanged, so commas and semicolons survive
// here while rowsText replaces them. Wrapping a row in a QVariant keeps it a single entry of the
// outer list.
QVariantList rowList(const QVector<QStringList> &rows)
{
    QVariantList list;
    for (const QStringList &row : rows)
        list.append(QVariant(row));
    return list;
}

// Times travel through the property maps as doubles, which hold whole milliseconds exactly up to
// 2^53. A missing key or a text that is no number gives 0, which the trend branch below reads as
// "not set".
qint64 propMs(const QVariantMap &props, const char *key)
{
    return static_cast<qint64>(props.value(QLatin1String(key)).toDouble());
}

} // namespace

// Builds the "label=screenId" text that the MenuBar branch of applyDataPanel splits again. Label
// "Main" for screen "home" gives "Main=home"; without a label the id stands on both sides, as
// "home=home". Items without a screen id are left out, since they lead nowhere.
QString navMenuItems(const QVector<NavItem> &items)
{
    QStringList parts;
    for (const NavItem &item : items) {
        if (!item.screenId.isEmpty())
            parts.append((item.label.isEmpty() ? item.screenId : item.label) + QLatin1Char('=') + item.screenId);
    }
    return parts.join(QLatin1Char(','));
}

// Returns the pen tags of a trend and fills whichever of min, max and colors are not null. A trend
// definition found by trendId comes first; without one, or when it has no pens, the element's own
// pens and limits apply. Tags and colour texts are appended in pairs and must stay equally long,
// because a colour is looked up by the index of its tag.
QStringList Engine::trendPens(const Element &element, double *min, double *max, QStringList *colors) const
{
    const QString trendId = element.props.value(QStringLiteral("trendId")).toString();
    const TrendDef *def = trendId.isEmpty() ? nullptr : m_pack.findTrend(trendId);
    QStringList tags;
    QStringList colorTexts;
    if (def) {
        if (min)
            *min = def->min;
        if (max)
            *max = def->max;
        for (const TrendPen &pen : def->pens) {
            tags.append(pen.var);
            colorTexts.append(pen.color);
        }
    }
    // Also reached with a definition that lists no pens. The limits taken from it above are then
    // replaced by the element's, or by 0 and 100 where the element gives none.
    if (tags.isEmpty()) {
        if (min)
            *min = element.props.contains(QStringLiteral("min")) ? element.props.value(QStringLiteral("min")).toDouble() : 0.0;
        if (max)
            *max = element.props.contains(QStringLiteral("max")) ? element.props.value(QStringLiteral("max")).toDouble() : 100.0;
        colorTexts.clear();
        for (const NameValue &pen : parsePairs(element.props.value(QStringLiteral("pens")).toString())) {
            tags.append(pen.name);
            colorTexts.append(pen.value);
        }
    }
    if (colors) {
        colors->clear();
        for (int i = 0; i < tags.size(); ++i) {
            // If the resolved text is not a "#" colour, m_trends chooses one for the tag, so the
            // list still gets one entry for each pen and the indices of both lists agree.
            const QString c = m_pack.theme.resolveColor(colorTexts.at(i).trimmed());
            colors->append(c.startsWith(QLatin1Char('#')) ? c : m_trends.penColor(tags.at(i)));
        }
    }
    return tags;
}

// Adds to props what a data panel shows beyond its configured properties, in the branch for its
// type; other types pass through unchanged. Type names are compared exactly, case included.
// Branches read settings from props and write results to the same map, so a setting such as items,
// title or colors can be replaced by its finished form.
void Engine::applyDataPanel(const Element &element, QVariantMap &props)
{
    const QString &type = element.type;
    if (type == QLatin1String("AlarmBanner") || type == QLatin1String("AlarmTable")) {
        const bool historyView =
            props.value(QStringLiteral("view")).toString().compare(QLatin1String("history"), Qt::CaseInsensitive) == 0;
        const QString severities = props.value(QStringLiteral("severityFilter")).toString();
        const QString group = props.value(QStringLiteral("groupFilter")).toString();
        QVector<AlarmRecord> records;
        if (historyView) {
            records = m_alarms.historyQuery(severities, group);
        } else {
            // An empty severity set or an empty group name filters nothing out. The record's
            // severity is lowered before the look-up, and groups are compared without regard to
            // case.
            const QSet<QString> wanted = severitySet(severities);
            for (const AlarmRecord &r : m_alarms.active) {
                if ((wanted.isEmpty() || wanted.contains(r.severity.toLower()))
                    && (group.isEmpty() || group.compare(r.group, Qt::CaseInsensitive) == 0))
                    records.append(r);
            }
        }
        QVariantList rows;
        QStringList texts;
        for (const AlarmRecord &r : qAsConst(records)) {
            QString message = r.message;
            // The text recorded with the alarm is the fallback. When the definition is still found
            // and has a message key, the row shows the translation of that key instead, so old
            // records follow the translated texts too.
            const AlarmDef *def = m_alarms.findDefinition(r.id);
            if (def && !def->messageKey.isEmpty())
                message = translate(def->messageKey, r.message);
            // A row can be acknowledged only in the active view and while its state is not "gone";
            // rows of the history view are never ackable.
            rows.append(QVariantMap{{QStringLiteral("id"), r.id},
                                    {QStringLiteral("message"), message},
                                    {QStringLiteral("severity"), r.severity},
                                    {QStringLiteral("state"), r.state},
                                    {QStringLiteral("group"), r.group},
                                    {QStringLiteral("raiseMs"), static_cast<double>(r.raiseMs)},
                                    {QStringLiteral("raiseText"), formatHistoryTime(r.raiseMs)},
                                    {QStringLiteral("ackable"), !historyView && r.state != QLatin1String("gone")}});
            texts.append(message.isEmpty() ? r.id : message);
        }
        props[QStringLiteral("alarmRows")] = rows;
        // The same rows as one line of text, where an alarm without a message is named by its id.
        // When no row passed the filters, a translated notice takes the place of the list.
        props[QStringLiteral("alarmText")] = texts.isEmpty()
                                                 ? translate(QStringLiteral("alarm.none"), QStringLiteral("No active alarms"))
                                                 : texts.join(QStringLiteral("   |   "));
        props[QStringLiteral("hasAlarms")] = !rows.isEmpty();
        props[QStringLiteral("emptyText")] = translate(QStringLiteral("alarm.empty"), QStringLiteral("No alarms"));
        props[QStringLiteral("colTime")] = translate(QStringLiteral("alarm.col.time"), QStringLiteral("Time"));
        props[QStringLiteral("colLevel")] = translate(QStringLiteral("alarm.col.level"), QStringLiteral("Level"));
        props[QStringLiteral("colMessage")] = translate(QStringLiteral("alarm.col.message"), QStringLiteral("Message"));
        props[QStringLiteral("colAck")] = translate(QStringLiteral("alarm.col.ack"), QStringLiteral("Ack"));
    }
    if (type == QLatin1String("RecipePanel")) {
        QVariantList recipes;
        for (const RecipeDef &recipe : m_pack.recipes) {
            QVariantList params;
            for (const RecipeParam &p : recipe.params)
                params.append(QVariantMap{{QStringLiteral("var"), p.var}, {QStringLiteral("value"), shownValue(p.var, p.value)}});
            recipes.append(QVariantMap{{QStringLiteral("id"), recipe.id},
                                       {QStringLiteral("name"), recipe.name.isEmpty() ? recipe.id : recipe.name},
                                       {QStringLiteral("current"), recipe.id == m_pack.currentRecipeId},
                                       {QStringLiteral("params"), params}});
        }
        props[QStringLiteral("recipes")] = recipes;
        props[QStringLiteral("currentRecipeId")] = m_pack.currentRecipeId;
    }
    if (type == QLatin1String("LoginPanel")) {
        // Login state is looked up by the side the current channel belongs to, not by panel, so
        // the same panel can show different users on different sides.
        const QJsonObject session = m_session.toJson(Session::sideOf(currentChannel()));
        props[QStringLiteral("loggedIn")] = session.value(QStringLiteral("loggedIn")).toBool();
        props[QStringLiteral("userName")] = session.value(QStringLiteral("userName")).toString();
        props[QStringLiteral("userLevel")] = session.value(QStringLiteral("level")).toInt();
    }
    if (type == QLatin1String("MenuBar")) {
        // A menu without items of its own takes the navigation list of the pack, in the same text
        // form, so the loop below treats both alike.
        if (props.value(QStringLiteral("items")).toString().trimmed().isEmpty())
            props[QStringLiteral("items")] = navMenuItems(m_pack.navItems);
        QStringList parts;
        for (const QString &raw : props.value(QStringLiteral("items")).toString().split(QLatin1Char(','))) {
            const QString part = raw.trimmed();
            if (part.isEmpty())
                continue;
            // "Main=home" gives label "Main" and target "home"; a bare "home" serves as both. The
            // translation key comes from the target ("nav.home"), so changing a label does not
            // detach it from its translation, and the label remains the fallback text.
            const int e = part.indexOf(QLatin1Char('='));
            const QString label = e >= 1 ? part.left(e) : part;
            const QString target = e >= 1 ? part.mid(e + 1) : part;
            parts.append(translate(QStringLiteral("nav.") + target, label) + QLatin1Char('=') + target);
        }
        if (!parts.isEmpty())
            props[QStringLiteral("items")] = parts.join(QLatin1Char(','));
    }
    if (type == QLatin1String("ReportPanel")) {
        props[QStringLiteral("reports")] = reportList().toVariantList();
        const QString title = props.value(QStringLiteral("title")).toString();
        props[QStringLiteral("title")] =
            translate(QStringLiteral("report.title"), title.isEmpty() ? QStringLiteral("Reports") : title);
    }
    if (type == QLatin1String("Trend")) {
        // The collector is optional. When there is one, it is told that this view contains a
        // trend, whichever mode the trend is in.
        if (m_viewCollector)
            m_viewCollector->trend = true;
        double min = 0;
        double max = 100;
        QStringList colors;
        const QStringList pens = trendPens(element, &min, &max, &colors);
        props[QStringLiteral("min")] = min;
        props[QStringLiteral("max")] = max;
        props[QStringLiteral("penTags")] = pens;
        props[QStringLiteral("penColors")] = colors;
        if (props.value(QStringLiteral("mode")).toString().trimmed().toLower() == QLatin1String("history")) {
            const QString trendId = props.value(QStringLiteral("trendId")).toString();
            // The window ends at toMs or, if that is not set, now. A set fromMs wins over
            // lastMinutes; otherwise the start is counted back from the end, by 60 minutes or
            // 3,600,000 ms when no usable number is given. The product is formed in 64 bits,
            // because 60000 times a large minute count would overflow an int.
            qint64 to = propMs(props, "toMs");
            if (to < 1)
                to = QDateTime::currentMSecsSinceEpoch();
            qint64 from = propMs(props, "fromMs");
            if (from < 1) {
                int minutes = int(toNumber(props.value(QStringLiteral("lastMinutes"))));
                if (minutes < 1)
                    minutes = 60;
                from = to - qint64(minutes) * 60000;
            }
            QVariantMap values;
            QVariantMap times;
            if (!trendId.isEmpty()) {
                QHash<QString, QVariantList> v;
                QHash<QString, QVariantList> t;
                // Value and time of a sample are appended in the same pass, so entry i of a tag's
                // values belongs to entry i of its times. With no pens known, the samples of all
                // tags stored under the trend are kept.
                for (const TrendSample &s : m_history.trendSamples(trendId, from, to)) {
                    if (!pens.isEmpty() && !pens.contains(s.tagId))
                        continue;
                    v[s.tagId].append(s.value);
                    t[s.tagId].append(static_cast<double>(s.tsMs));
                }
                for (auto it = v.cbegin(); it != v.cend(); ++it) {
                    values.insert(it.key(), it.value());
                    times.insert(it.key(), t.value(it.key()));
                }
            }
            // Without a trend id or stored samples the live buffer is shown instead. The times map
            // stays empty in that case, so a reader of sampleTimes must cope with missing tags.
            if (values.isEmpty())
                values = m_trends.samplesFor(pens);
            // Has to run before the values go into props, and after the fallback, so that it
            // covers stored and live samples alike.
            hidePasswordSamples(values);
            props[QStringLiteral("samples")] = values;
            props[QStringLiteral("sampleTimes")] = times;
            props[QStringLiteral("historyMode")] = true;
        } else {
            QVariantMap values = m_trends.samplesFor(pens);
            hidePasswordSamples(values);
            props[QStringLiteral("samples")] = values;
            props[QStringLiteral("historyMode")] = false;
        }
    }
    if (type == QLatin1String("Table")) {
        const QString mode = props.value(QStringLiteral("mode")).toString().trimmed().toLower();
        if (mode == QLatin1String("taggroup") || mode == QLatin1String("tags")) {
            QVector<QStringList> rows;
            // The pairs are tag name and optional label: "T1=Oven" gives a row headed "Oven" with
            // the value of T1, and "T1" alone is headed by the tag name. A value without a text
            // form is printed as a number with six significant digits.
            for (const NameValue &pair : parsePairs(props.value(QStringLiteral("tags")).toString())) {
                const QVariant value = shownValue(pair.name, readTag(pair.name).value);
                QString text = value.toString();
                if (text.isEmpty())
                    text = QString::number(toNumber(value), 'g', 6);
                rows.append(QStringList{pair.value.isEmpty() ? pair.name : pair.value, text});
            }
            if (props.value(QStringLiteral("headers")).toString().trimmed().isEmpty())
                props[QStringLiteral("headers")] = QStringLiteral("Name,Value");
            props[QStringLiteral("rows")] = rowsText(rows);
            props[QStringLiteral("rowList")] = rowList(rows);
            props[QStringLiteral("selectedRow")] = -1;
        } else if (toBool(props.value(QStringLiteral("scanReceive")))) {
            // The state is found by screen and element id, the same key tableInput uses, so rows
            // scanned in there appear here. The configured rows serve only as its starting
            // content.
            const QString screen = m_renderScreen.isEmpty() ? QStringLiteral("screen") : m_renderScreen;
            const TableInputState &state = tableState(screen, element);
            props[QStringLiteral("rowList")] = rowList(state.rows);
            props[QStringLiteral("rows")] = rowsText(state.rows);
            props[QStringLiteral("selectedRow")] = state.selectedRow;
            // tableInput announces its changes under this same name. Without the entry, a
            // collected view would not list the name that tells of new rows or a new selection.
            if (m_viewCollector)
                m_viewCollector->tags.insert(QStringLiteral("__hmi_capture"));
        }
    }
    if (type == QLatin1String("AuditLog")) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Missing or non-positive settings become 1440 minutes, which is one day, and 200 rows.
        int minutes = int(toNumber(props.value(QStringLiteral("lastMinutes"))));
        if (minutes < 1)
            minutes = 1440;
        int limit = int(toNumber(props.value(QStringLiteral("limit"))));
        if (limit < 1)
            limit = 200;
        const QString action = props.value(QStringLiteral("action")).toString().trimmed();
        QVariantList rows;
        // The action filter is applied after the query, so more entries are fetched than will be
        // shown: a limit of 200 asks for 800, a limit of 50 for 500. The loop stops once the limit
        // is reached.
        for (const AuditEntry &e : m_history.auditEntries(now - qint64(minutes) * 60000, now, QString(), qMax(500, 4 * limit))) {
            if (!action.isEmpty() && e.action != action)
                continue;
            rows.append(QVariantMap{{QStringLiteral("tsMs"), static_cast<double>(e.tsMs)},
                                    {QStringLiteral("timeText"), formatHistoryTime(e.tsMs)},
                                    {QStringLiteral("userId"), e.userId},
                                    {QStringLiteral("action"), e.action},
                                    {QStringLiteral("target"), e.target},
                                    {QStringLiteral("detail"), e.detail}});
            if (rows.size() >= limit)
                break;
        }
        props[QStringLiteral("auditRows")] = rows;
        props[QStringLiteral("emptyText")] = translate(QStringLiteral("audit.empty"), QStringLiteral("No operations"));
    }
    if (type == QLatin1String("Chart")) {
        QVariantList items;
        double sum = 0;
        for (const NameValue &pair : parsePairs(props.value(QStringLiteral("series")).toString())) {
            // A number is taken as it stands and anything else names a tag: "Oven=12.5" charts
            // 12.5, "Oven=T1" reads T1, and "T1" alone uses the name as the tag.
            bool ok = false;
            double value = pair.value.trimmed().toDouble(&ok);
            QVariant shown = value;
            if (!ok) {
                const QString tag = pair.value.isEmpty() ? pair.name : pair.value;
                value = toNumber(readTag(tag).value);
                shown = shownValue(tag, value);
            }
            // A secret's share would tell its value.
            if (value > 0 && shown.type() == QVariant::Double)
                sum += value;
            // The item carries the shown form, while the sum above was built from the raw value.
            // Negative values are listed but add nothing to the sum.
            items.append(QVariantMap{{QStringLiteral("name"), pair.name}, {QStringLiteral("value"), shown}});
        }
        props[QStringLiteral("chartItems")] = items;
        props[QStringLiteral("chartSum")] = sum;
        QString chartType = props.value(QStringLiteral("chartType")).toString().trimmed().toLower();
        // "fan" and "donut" are drawn under the type "pie", and a blank type becomes "bar". Other
        // names go through in lower case.
        if (chartType == QLatin1String("fan") || chartType == QLatin1String("donut"))
            chartType = QStringLiteral("pie");
        if (chartType.isEmpty())
            chartType = QStringLiteral("bar");
        props[QStringLiteral("chartType")] = chartType;
        QStringList colors;
        // Theme names are replaced by their colours; an item the theme resolves to nothing is kept
        // as written, so the positions in the list do not shift.
        for (const QString &item : splitOptions(props.value(QStringLiteral("colors")).toString(), QLatin1Char(','))) {
            const QString c = m_pack.theme.resolveColor(item);
            colors.append(c.isEmpty() ? item : c);
        }
        if (!colors.isEmpty())
            props[QStringLiteral("colors")] = colors.join(QLatin1Char(','));
    }
}

} // namespace Hmi
