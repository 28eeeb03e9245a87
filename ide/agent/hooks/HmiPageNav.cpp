/*
 * Works out from a project digest which HMI page can open which, and reports pages that have no
 * way out or no way back. pageRecords() collects each page's own jumps, and projectNav() reads the
 * shared menu, the default template and the template elements. addMenuTargets() joins the two and
 * must have run on each record before the edges and the missing ways are built, otherwise menu
 * links are absent from both. Page and template lookups ignore case, as ids may be spelled
 * differently in different sections.
 */
#include "HmiPageNav.h"

#include <hmi-schema/HmiSchema.h>

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace AgentV2 {

namespace {

struct PageNavRecord
{
    QString screenId;
    // Empty stands for the project's default template, while "-" or "none" means the page uses no
    // template at all.
    QString templateId;
    QJsonArray elements;
    QStringList gotoTargets;
    // Stays empty until addMenuTargets() has run.
    QStringList menuTargets;
    bool hasPrevScreen = false;
};

// What the project's sections say about navigation.
struct ProjectNav
{
    QStringList navItems;
    QString defaultTemplate;
    QHash<QString, QJsonArray> templateElements;  // by lower-cased screen id
};

bool equalsNoCase(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool containsNoCase(const QStringList &list, const QString &text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

// Texts are looked up under the context HmiSemanticAuditHook, so their translations have to be
// filed under that name.
QString tr(const char *source)
{
    return QCoreApplication::translate("HmiSemanticAuditHook", source);
}

PageNavRecord pageRecord(const QJsonObject &digest)
{
    PageNavRecord record;
    record.screenId = text(digest, "screenId");
    record.templateId = text(digest, "templateScreenId");
    record.elements = digest.value(QStringLiteral("elements")).toArray();
    for (const QJsonValue &element : record.elements) {
        for (const QJsonValue &value : hmiElementActions(element.toObject())) {
            const QJsonObject action = value.toObject();
            const QString cmd = text(action, "cmd");
            const QString target = text(action, "screenId");
            // prevScreen names no target, so it is kept as a flag, and missingWays() accepts it
            // both as a way out and as a way back. A gotoScreen without a screen id leads nowhere
            // and is dropped.
            if (equalsNoCase(cmd, "prevScreen"))
                record.hasPrevScreen = true;
            else if (equalsNoCase(cmd, "gotoScreen") && !target.isEmpty() && !record.gotoTargets.contains(target))
                record.gotoTargets << target;
        }
    }
    return record;
}

QVector<PageNavRecord> pageRecords(const QJsonObject &digest, QSet<QString> *pageIds)
{
    QVector<PageNavRecord> records;
    for (const QJsonValue &member : digest) {
        const QJsonObject section = member.toObject().value(QStringLiteral("digest")).toObject();
        const QString id = text(section, "screenId").toLower();
        // The kind tested here sits inside the inner digest, whereas projectNav() reads the kind
        // of the member around it. Of several sections with the same id only the first becomes a
        // record.
        if (!equalsNoCase(section.value(QStringLiteral("kind")).toString(), "page") || id.isEmpty() || pageIds->contains(id))
            continue;
        pageIds->insert(id);
        records << pageRecord(section);
    }
    return records;
}

ProjectNav projectNav(const QJsonObject &digest)
{
    ProjectNav nav;
    for (const QJsonValue &value : digest) {
        const QJsonObject member = value.toObject();
        const QString kind = member.value(QStringLiteral("kind")).toString();
        const QJsonObject section = member.value(QStringLiteral("digest")).toObject();
        if (equalsNoCase(kind, "nav")) {
            for (const QString &target : navTargetIds(section.value(QStringLiteral("items"))))
                appendUniqueNoCase(nav.navItems, target);
        } else if (equalsNoCase(kind, "runtime") && !text(section, "templateScreenId").isEmpty()) {
            nav.defaultTemplate = text(section, "templateScreenId");
        } else if (equalsNoCase(kind, "templates") && !text(section, "screenId").isEmpty()) {
            nav.templateElements.insert(text(section, "screenId").toLower(),
                                        section.value(QStringLiteral("elements")).toArray());
        }
    }
    return nav;
}

void addMenuTargets(PageNavRecord &record, const ProjectNav &nav)
{
    QString templateId = record.templateId;
    if (templateId == QLatin1String("-") || equalsNoCase(templateId, "none"))
        templateId.clear();
    else if (templateId.isEmpty())
        templateId = nav.defaultTemplate;
    // The template's elements are searched together with the page's own, so one MenuBar on a
    // template supplies targets to each page that uses it. A template id without a matching
    // section adds nothing.
    QJsonArray searched = record.elements;
    if (!templateId.isEmpty() && nav.templateElements.contains(templateId.toLower())) {
        for (const QJsonValue &element : nav.templateElements.value(templateId.toLower()))
            searched.append(element);
    }
    for (const QJsonValue &value : searched) {
        const QJsonObject element = value.toObject();
        if (!equalsNoCase(element.value(QStringLiteral("type")).toString(), "MenuBar"))
            continue;
        QStringList targets =
            navTargetIds(element.value(QStringLiteral("props")).toObject().value(QStringLiteral("items")));
        // A MenuBar without targets of its own takes the project nav. With nav items A and B, an
        // empty bar on page A yields both; missingWays() later ignores A, because a page does not
        // lead out to itself.
        if (targets.isEmpty())
            targets = nav.navItems;
        for (const QString &target : targets)
            appendUniqueNoCase(record.menuTargets, target);
    }
}

// Lists the links as they were found, including targets that match no page and a menu's link to
// its own page. A prevScreen edge has no "to", since the action names no screen.
QJsonArray edgesOf(const QVector<PageNavRecord> &records)
{
    QJsonArray edges;
    for (const PageNavRecord &record : records) {
        for (const QString &target : record.gotoTargets)
            edges.append(QJsonObject{{"from", record.screenId}, {"to", target}, {"cmd", "gotoScreen"}});
        for (const QString &target : record.menuTargets)
            edges.append(QJsonObject{{"from", record.screenId}, {"to", target}, {"cmd", "nav"}});
        if (record.hasPrevScreen)
            edges.append(QJsonObject{{"from", record.screenId}, {"cmd", "prevScreen"}});
    }
    return edges;
}

// The pointer refers into the given vector and is valid only as long as that vector is not
// changed.
const PageNavRecord *findRecord(const QVector<PageNavRecord> &records, const QString &screenId)
{
    for (const PageNavRecord &record : records) {
        if (record.screenId.compare(screenId, Qt::CaseInsensitive) == 0)
            return &record;
    }
    return nullptr;
}

QStringList missingWays(const QVector<PageNavRecord> &records, const QSet<QString> &pageIds)
{
    QStringList missing;
    for (const PageNavRecord &record : records) {
        QStringList targets = record.gotoTargets;
        for (const QString &target : record.menuTargets)
            appendUniqueNoCase(targets, target);
        QStringList otherPages;
        for (const QString &target : targets) {
            // Only a known page other than the page itself counts as a way out, so a jump to an
            // unknown id or back to the same page does not help.
            if (pageIds.contains(target.toLower()) && target.compare(record.screenId, Qt::CaseInsensitive) != 0)
                otherPages << target;
        }
        if (!record.hasPrevScreen && otherPages.isEmpty())
            missing << tr("Page %1 cannot open another page. Add click gotoScreen or prevScreen, or a MenuBar on this page "
                          "or its template whose items (or the project nav, when items are empty) include another page.")
                           .arg(record.screenId);
        for (const QString &target : otherPages) {
            const PageNavRecord *back = findRecord(records, target);
            // Only a direct link back counts. If A goes to B and B only goes to C, B has a way out
            // but A is missing from its targets, so the pair A and B is reported even if C leads
            // to A. A prevScreen on B settles it for each page that opens B.
            if (!back || back->hasPrevScreen || containsNoCase(back->gotoTargets, record.screenId)
                || containsNoCase(back->menuTargets, record.screenId))
                continue;
            missing << tr("Page %1 goes to %2, but %2 has no way back. Add click gotoScreen to %1, click prevScreen, or a "
                          "MenuBar on %2 whose items include %1.")
                           .arg(record.screenId, target);
        }
    }
    return missing;
}

} // namespace

// Keeps the spelling that came first; empty text is ignored.
void appendUniqueNoCase(QStringList &list, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !containsNoCase(list, trimmed))
        list << trimmed;
}

// The actions value may be an array or one bare object. The single object is wrapped so that
// callers can loop in both cases, and anything else gives an empty array.
QJsonArray hmiElementActions(const QJsonObject &element)
{
    const QJsonValue actions = element.value(QStringLiteral("actions"));
    if (actions.isArray())
        return actions.toArray();
    return actions.isObject() ? QJsonArray{actions} : QJsonArray();
}

// Accepts the items as an array of objects, where screenId takes priority over id, or as a string
// of name and value pairs, where the value is the target. The result may hold duplicates, which
// the callers here remove through appendUniqueNoCase().
QStringList navTargetIds(const QJsonValue &items)
{
    QStringList targets;
    if (items.isArray()) {
        for (const QJsonValue &value : items.toArray()) {
            const QJsonObject item = value.toObject();
            const QString target = text(item, "screenId").isEmpty() ? text(item, "id") : text(item, "screenId");
            if (value.isObject() && !target.isEmpty())
                targets << target;
        }
    } else if (items.isString()) {
        for (const Hmi::NameValue &pair : Hmi::parsePairs(items.toString())) {
            if (!pair.value.trimmed().isEmpty())
                targets << pair.value.trimmed();
        }
    }
    return targets;
}

QJsonObject buildPageNavReport(const QJsonObject &digest, QStringList *findings)
{
    QSet<QString> pageIds;
    QVector<PageNavRecord> records = pageRecords(digest, &pageIds);
    const ProjectNav nav = projectNav(digest);
    QStringList pages;
    // The loop needs a reference, because addMenuTargets() changes the record in place and both
    // edgesOf() and missingWays() read it afterwards.
    for (PageNavRecord &record : records) {
        addMenuTargets(record, nav);
        pages << record.screenId;
    }
    QJsonObject report{{"nav_items", QJsonArray::fromStringList(nav.navItems)},
                       {"pages", QJsonArray::fromStringList(pages)},
                       {"page_count", records.size()},
                       {"edges", edgesOf(records)},
                       {"applies", records.size() > 1}};
    // With at most one page there is no other page to reach, so the report says applies=false and
    // has no "missing" key. An empty "missing" list instead means that several pages were checked
    // and none lacked a way.
    if (records.size() <= 1)
        return report;
    const QStringList missing = missingWays(records, pageIds);
    report.insert(QStringLiteral("missing"), QJsonArray::fromStringList(missing));
    // Appends to the caller's list, so findings gathered earlier are kept.
    if (findings)
        findings->append(missing);
    return report;
}

} // namespace AgentV2
