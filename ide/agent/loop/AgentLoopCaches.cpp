/*
 * Keeps results of successful tool calls so that later rounds can reuse them. Catalogue listings
 * are reduced to a digest, which becomes either the turn's look selection or one entry of a short
 * bounded list. After a block is written, its pins are looked up in the open project and merged
 * into the catalogue cache of the current plan step, the same cache that the dispatch code
 * consults before it lets a look-up run.
 */
#include "AgentLoop.h"

#include "CatalogCache.h"
#include "HmiCatalogDigest.h"

#include <agent/AgentV2Util.h>
#include <agent/tools/project/ToolCatalogUtil.h>

// The HMI catalogue cache of the turn, and the pins of the blocks a plan step writes.
namespace AgentV2 {

namespace {

constexpr int MaxHmiCatalogEntries = 8;

void appendFbOrFcPath(QStringList &paths, const QString &path)
{
    // Trimming comes before the comparison, so " PLC_0/FB/A " and "plc_0/fb/a" count as one path
    // and are looked up once.
    const QString trimmed = path.trimmed();
    if (AgentV2Util::isFbOrFcPath(trimmed) && !paths.contains(trimmed, Qt::CaseInsensitive))
        paths << trimmed;
}

} // namespace

void AgentLoop::updateHmiCatalogCache(const ToolCall &call, const QString &result, bool ok)
{
    QJsonObject object;
    // A result without an "ok" field is accepted; only an explicit false, or a value that is not a
    // boolean, rejects it.
    if (!ok || !AgentV2Util::isToolNamed(call.name, "ListHmiCatalog") || !AgentV2Util::parseJsonObject(result, &object)
        || (object.contains(QStringLiteral("ok")) && !object.value(QStringLiteral("ok")).toBool()))
        return;
    const QJsonObject digest = HmiCatalogDigest::digestResult(object);
    if (digest.isEmpty())
        return;
    const QJsonObject look = HmiCatalogDigest::lookSpecOf(digest);
    // A look spec replaces the earlier selection and takes no place among the entries.
    if (!look.isEmpty()) {
        m_hmiLookSelection = look;
        return;
    }
    QJsonArray entries = m_hmiCatalogCache.value(QStringLiteral("entries")).toArray();
    entries.append(digest);
    // Appending a ninth digest drops the oldest one, leaving eight.
    while (entries.size() > MaxHmiCatalogEntries)
        entries.removeFirst();
    m_hmiCatalogCache.insert(QStringLiteral("entries"), entries);
}

void AgentLoop::cacheWrittenBlockPins(const ToolCall &call, const QString &result, bool ok)
{
    if (!ok || !AgentV2Util::toolResultOk(result) || !hasCurrentStep()
        || !(AgentV2Util::isToolNamed(call.name, "Write") || AgentV2Util::isToolNamed(call.name, "Create") || AgentV2Util::isToolNamed(call.name, "StrReplace")))
        return;
    QStringList paths;
    appendFbOrFcPath(paths, AgentV2Util::toolArgPath(call.argumentsObject()));
    QJsonObject object;
    if (AgentV2Util::parseJsonObject(result, &object)) {
        for (const QJsonValue &value : object.value(QStringLiteral("written_paths")).toArray())
            appendFbOrFcPath(paths, value.toString());
        appendFbOrFcPath(paths, object.value(QStringLiteral("path")).toString());
    }
    ProjectMag *project = openProject();
    if (paths.isEmpty() || !project)
        return;
    PlanStep &step = m_plan.steps[m_currentStepIndex];
    // The cache is edited as a copy, and entries and key order are both written back below, so the
    // two stay in agreement.
    CatalogCache::Cache cache{step.catalogCache, step.catalogCacheOrder};
    for (const QString &path : qAsConst(paths)) {
        QJsonObject lookup;
        if (AgentV2Util::parseJsonObject(ToolCatalogUtil::lookupBlockPinsText(project, path), &lookup))
            CatalogCache::mergeResult(cache, lookup);
    }
    CatalogCache::trim(cache);
    step.catalogCache = cache.entries;
    step.catalogCacheOrder = cache.keys;
}

} // namespace AgentV2
