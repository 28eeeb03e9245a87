/*
 * Decides which PLC or HMI owner a user's request is about, or which question to ask when that is
 * open. resolvePlc and resolveHmi go from the strongest evidence to the weakest: a target chosen
 * earlier, paths named in the input, a sole candidate and, for PLCs, scored mentions. The first
 * that gives one target ends the search, and several paths at once lead to a question. The result
 * is resolved, a choice with hints, or an offer to create a device. Apart from that,
 * stripUnsupportedHmiSkills takes HMI skills out of a route when the project has nowhere to put
 * them.
 */
#include "PlcTargetGate.h"

#include <agent/AgentV2Util.h>
#include <agent/util/TurnInputText.h>
#include <agent/tools/ToolUtil.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace PlcTargetGate {

namespace {

// Kept below the threshold for high confidence, so a PLC merely named in the text is hinted at in
// the question but never chosen for that alone.
constexpr double kNamedInTextScore = 60;
constexpr double kHighConfidence = 70;

QString tr(const char *text)
{
    return QCoreApplication::translate("PlcTargetGate", text);
}

// A score from 0 to 1 is a fraction; any other is already a percentage.
double percentage(double score)
{
    // Both ends count as fractions: 1 becomes 100, while 1.5 stays 1.5 percent. Values above 1
    // pass unchanged, so a score already converted to 60 or more may go through again.
    return score >= 0 && score <= 1 ? score * 100 : score;
}

// Names that differ only in case are one; the first spelling and the order of arrival are kept.
void addUnique(QStringList &list, const QString &name)
{
    if (!list.contains(name, Qt::CaseInsensitive))
        list << name;
}

const QRegularExpression &identifierPattern()
{
    // Takes ASCII words only: "use PLC_1, please" gives use, PLC_1 and please, and a hyphen or any
    // other letter ends a word.
    static const QRegularExpression pattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    return pattern;
}

QStringList identifiers(const QString &text)
{
    QStringList words;
    QRegularExpressionMatchIterator it = identifierPattern().globalMatch(text);
    while (it.hasNext())
        words << it.next().captured(0);
    return words;
}

bool isHmiSkill(const QString &id)
{
    const QString key = id.trimmed();
    return key.compare(QLatin1String("hmi-edit"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("hmi-preview"), Qt::CaseInsensitive) == 0;
}

// The result comes in by value with its options and kind already set, and these stay. The question
// is translated here, so callers pass the source text.
TargetGateResult choose(TargetGateResult result, const QStringList &hinted, const char *question)
{
    result.decision = TargetChoose;
    result.hinted = hinted;
    result.question = tr(question);
    return result;
}

TargetGateResult resolvedPlc(TargetGateResult result, const QString &plc)
{
    result.decision = TargetResolved;
    result.targetPlc = plc;
    return result;
}

// An embedded HMI belongs to a PLC, so its owner also settles the PLC: "PLC_1/HMI" sets the mode
// to embedded and targetPlc to "PLC_1". A standalone device leaves targetPlc as it was.
TargetGateResult resolvedOwner(TargetGateResult result, const QString &owner)
{
    result.decision = TargetResolved;
    result.targetHmiRoot = owner;
    const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(owner);
    const bool standalone = info.rootForm == 2;
    result.hmiMode = standalone ? QStringLiteral("standalone") : QStringLiteral("embedded");
    if (!standalone)
        result.targetPlc = info.root;
    return result;
}

// The candidates with the PLCs named in the text folded in, on the percentage scale where touched.
QVector<PlcCandidate> scoredCandidates(const QVector<PlcCandidate> &routed, const QVector<PlcCandidate> &named,
                                       const QStringList &plcNames)
{
    QVector<PlcCandidate> candidates = routed;
    for (const PlcCandidate &plc : named) {
        // A routed name may be spelled loosely, so it also counts when its first match among the
        // project's PLCs is the named one. Without this the same PLC would be listed twice.
        auto standsFor = [&](const PlcCandidate &candidate) {
            return ToolUtil::looseNameEquals(candidate.name, plc.name)
                || firstLooseMatch(candidate.name, plcNames).compare(plc.name, Qt::CaseInsensitive) == 0;
        };
        auto found = std::find_if(candidates.begin(), candidates.end(), standsFor);
        // A mention lifts a score to 60 at least and never lowers it: 0.5 becomes 60, 0.85 becomes
        // 85. Candidates not named in the text keep their own scale, so readers must still call
        // percentage.
        if (found != candidates.end())
            found->score = std::max(percentage(found->score), kNamedInTextScore);
        else
            candidates.append({plc.name, kNamedInTextScore});
    }
    return candidates;
}

} // namespace

bool needsPlcTarget(const QStringList &skillIds)
{
    // Ids are compared in lower case, so entries must be written that way. A skill left out here
    // counts as no PLC work, which also affects what stripUnsupportedHmiSkills keeps.
    static const QSet<QString> needing = {
        QStringLiteral("st-edit"),    QStringLiteral("hardware-config"), QStringLiteral("modbus-config"),
        QStringLiteral("eip-config"), QStringLiteral("interrupt-config"), QStringLiteral("main-wiring"),
        QStringLiteral("user-variables"), QStringLiteral("simulation")};
    return std::any_of(skillIds.begin(), skillIds.end(),
                       [](const QString &id) { return needing.contains(id.trimmed().toLower()); });
}

bool hasHmiSkill(const QStringList &skillIds)
{
    return std::any_of(skillIds.begin(), skillIds.end(), isHmiSkill);
}

void removeHmiSkills(QStringList &skillIds)
{
    skillIds.erase(std::remove_if(skillIds.begin(), skillIds.end(), isHmiSkill), skillIds.end());
}

// Returns the project's own spelling, not the one typed. If several candidates match loosely, the
// order of the list decides.
QString firstLooseMatch(const QString &text, const QStringList &candidates)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return QString();
    for (const QString &candidate : candidates) {
        if (ToolUtil::looseNameEquals(candidate, wanted))
            return candidate;
    }
    return QString();
}

// An owner can be named in full or by its first part, so "PLC_1" finds "PLC_1/HMI". If more than
// one owner fits, the result is empty, and the caller goes on to other evidence instead of taking
// the first.
QString matchOwner(const QString &text, const QStringList &owners)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return QString();
    QStringList found;
    for (const QString &owner : owners) {
        const QString first = owner.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0);
        if (ToolUtil::looseNameEquals(owner, wanted) || ToolUtil::looseNameEquals(first, wanted))
            addUnique(found, owner);
    }
    return found.size() == 1 ? found.first() : QString();
}

// Unlike matchTypedPlc, this doesn't search the answer word by word: the text as a whole must name
// the owner.
QString matchTypedOwner(const QString &text, const QStringList &owners)
{
    return matchOwner(text, owners);
}

QString matchTypedPlc(const QString &text, const QStringList &plcNames)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty() || plcNames.isEmpty())
        return QString();
    // The whole text is tried first, since a PLC name need not be a single identifier.
    const QString whole = firstLooseMatch(wanted, plcNames);
    if (!whole.isEmpty())
        return whole;
    QStringList found;
    for (const QString &word : identifiers(wanted)) {
        const QString plc = firstLooseMatch(word, plcNames);
        if (!plc.isEmpty())
            addUnique(found, plc);
    }
    // A sentence is accepted only if it names one PLC, however often. "PLC_1, not PLC_2" names two
    // and gives nothing.
    return found.size() == 1 ? found.first() : QString();
}

QStringList explicitFramePaths(const TurnInput &input)
{
    QStringList paths;
    auto add = [&paths](const QString &path) {
        const QString normalized = ToolUtil::normalizePath(path).trimmed();
        if (!normalized.isEmpty())
            addUnique(paths, normalized);
    };
    // Paths passed along with the input come before those tagged in the text; a path given both
    // ways is kept once.
    for (const QJsonValue &value : input.extras.value(QStringLiteral("frame_paths")).toArray())
        add(value.toString());
    // Matches tags such as [[@PLC_1/Main]] and captures PLC_1/Main. The first opening bracket may
    // be missing, the two closing ones may not.
    static const QRegularExpression tag(QStringLiteral("\\[\\[?@([^\\]]+)\\]\\]"));
    QRegularExpressionMatchIterator it = tag.globalMatch(turnUserPlainText(input));
    while (it.hasNext())
        add(it.next().captured(1));
    return paths;
}

QString plcOfPath(const QString &path)
{
    // The first part that isn't empty, so a leading slash does no harm. An empty path gives an
    // empty name.
    return ToolUtil::normalizePath(path).trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0).trimmed();
}

QStringList plcsFromPaths(const QStringList &paths, const QStringList &plcNames)
{
    QStringList plcs;
    for (const QString &path : paths) {
        const QString part = plcOfPath(path);
        // GLOBAL in first place names no PLC. Such a path is passed over and doesn't count as
        // evidence for or against one.
        if (part.isEmpty() || part.compare(QLatin1String("GLOBAL"), Qt::CaseInsensitive) == 0)
            continue;
        const QString plc = firstLooseMatch(part, plcNames);
        if (!plc.isEmpty())
            addUnique(plcs, plc);
    }
    return plcs;
}

QStringList hmiOwnersFromPaths(const QStringList &paths, const QStringList &owners)
{
    QStringList found;
    for (const QString &path : paths) {
        const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(path);
        if (info.isEmpty())
            continue;
        // Brings a path to the form used in the owner list: a standalone device is its root alone,
        // an embedded HMI is the PLC's name followed by /HMI. Owners the project doesn't have are
        // dropped.
        const QString owner = info.rootForm == 2 ? info.root : info.root + QStringLiteral("/HMI");
        auto known = std::find_if(owners.begin(), owners.end(), [&owner](const QString &candidate) {
            return candidate.compare(owner, Qt::CaseInsensitive) == 0;
        });
        if (known != owners.end())
            addUnique(found, *known);
    }
    return found;
}

// Lists each PLC once, in the order of first mention, with a fixed score. Attached files are
// searched like the typed text.
QVector<PlcCandidate> mentionedPlcs(const TurnInput &input, const QStringList &plcNames)
{
    QVector<PlcCandidate> named;
    if (plcNames.isEmpty())
        return named;
    QString text = turnUserPlainText(input);
    for (const QJsonValue &value : input.extras.value(QStringLiteral("attached_files")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject file = value.toObject();
        // The line break keeps the last word of one text and the first of the next from merging
        // into a single identifier.
        text += QLatin1Char('\n') + file.value(QStringLiteral("text")).toString();
        text += QLatin1Char('\n') + file.value(QStringLiteral("content")).toString();
    }
    QSet<QString> seen;
    for (const QString &word : identifiers(text)) {
        const QString plc = firstLooseMatch(word, plcNames);
        if (!plc.isEmpty() && !seen.contains(plc.toLower())) {
            seen.insert(plc.toLower());
            named.append({plc, kNamedInTextScore});
        }
    }
    return named;
}

TargetGateResult resolvePlc(const TurnInput &input, const QStringList &plcNames,
                            const QVector<PlcCandidate> &candidates)
{
    TargetGateResult result;
    result.options = plcNames;
    if (plcNames.isEmpty()) {
        result.decision = TargetCreate;
        result.question = tr("This project has no PLC yet. Click the button below to create one, then continue.");
        return result;
    }
    // A choice that matches no PLC of the project, such as one deleted since, is ignored and the
    // search goes on.
    const QString chosen = firstLooseMatch(input.extras.value(QStringLiteral("target_plc")).toString(), plcNames);
    if (!chosen.isEmpty())
        return resolvedPlc(result, chosen);

    const QStringList byPaths = plcsFromPaths(explicitFramePaths(input), plcNames);
    if (byPaths.size() == 1)
        return resolvedPlc(result, byPaths.first());
    if (byPaths.size() > 1)
        return choose(result, byPaths,
                      "Explicit paths point to different PLCs. Please choose the target PLC (click a button or type "
                      "the name).");
    if (plcNames.size() == 1)
        return resolvedPlc(result, plcNames.first());

    QStringList mentioned;
    QStringList high;
    // With PLC_1 routed at 0.9 and PLC_2 only named in the text, the scores are 90 and 60 and
    // PLC_1 is taken. At 0.65 neither reaches 70, so the user is asked with both as hints.
    for (const PlcCandidate &candidate : scoredCandidates(candidates, mentionedPlcs(input, plcNames), plcNames)) {
        const QString plc = firstLooseMatch(candidate.name, plcNames);
        // The router may name a PLC the project doesn't have; it must not become a hint or a
        // target.
        if (plc.isEmpty())
            continue;
        addUnique(mentioned, plc);
        if (percentage(candidate.score) >= kHighConfidence)
            addUnique(high, plc);
    }
    if (high.size() == 1)
        return resolvedPlc(result, high.first());
    // The hints hold every PLC mentioned, not just those with high confidence.
    if (high.size() > 1)
        return choose(result, mentioned,
                      "Multiple PLCs were mentioned with high confidence. Please choose the target (click a button "
                      "or type the name).");
    if (mentioned.isEmpty())
        return choose(result, mentioned,
                      "This project has multiple PLCs. Please choose the target PLC (click a button or type the "
                      "name).");
    return choose(result, mentioned,
                  "This project has multiple PLCs. A candidate was mentioned in the request — please confirm the "
                  "target (click a button or type the name).");
}

TargetGateResult resolveHmi(const TurnInput &input, const QStringList &owners)
{
    TargetGateResult result;
    result.options = owners;
    result.kind = QStringLiteral("hmi");
    if (owners.isEmpty()) {
        result.decision = TargetCreate;
        result.question =
            tr("This project has no HMI device yet. Click the button below to create one, then continue.");
        return result;
    }
    const QString chosen = matchOwner(input.extras.value(QStringLiteral("target_hmi_root")).toString(), owners);
    if (!chosen.isEmpty())
        return resolvedOwner(result, chosen);
    // Only paths count here. Names in the running text are not searched, so without a path several
    // owners always lead to a question.
    const QStringList byPaths = hmiOwnersFromPaths(explicitFramePaths(input), owners);
    if (byPaths.size() == 1)
        return resolvedOwner(result, byPaths.first());
    if (byPaths.size() > 1)
        return choose(result, byPaths,
                      "Explicit paths point to different HMI owners. Please choose the target (click a button or "
                      "type the name).");
    if (owners.size() == 1)
        return resolvedOwner(result, owners.first());
    return choose(result, {},
                  "This project has multiple HMI owners. Please choose the target (PLC_x/HMI or a standalone HMI "
                  "device).");
}

// Tells whether HMI work has a place to go. A named standalone device is enough whatever the
// target is. Otherwise the target PLC must support HMI, or any PLC if no target is given.
bool hasHmiOwner(const ProjectMag *project, const QString &targetPlc)
{
    if (!project)
        return false;
    for (const HmiDevice *device : project->hmiDevices) {
        if (!device->name.trimmed().isEmpty())
            return true;
    }
    const QString target = targetPlc.trimmed();
    if (target.isEmpty()) {
        return std::any_of(project->plcs.begin(), project->plcs.end(),
                           [](const PLC_Project *plc) { return plc->supportsHmi; });
    }
    QStringList names;
    for (const QString &name : project->plcNames()) {
        if (!name.trimmed().isEmpty())
            names << name;
    }
    const QString matched = firstLooseMatch(target, names);
    // Falls back to the name as given if no loose match is found; an unknown PLC comes back as
    // null and counts as no owner.
    const PLC_Project *plc = project->findPlc(matched.isEmpty() ? target : matched);
    return plc && plc->supportsHmi;
}

// Returns true only if it changed the route. The distilled skills take precedence over the matched
// ones when there are any, but HMI skills in either list are enough to look further.
bool stripUnsupportedHmiSkills(AgentV2::SkillRouteResult &route, const ProjectMag *project, const QString &targetPlc)
{
    QStringList &distilled = route.intent.intent_skill_ids;
    // Refers to one of the two lists and is no copy, so it no longer shows the original skills
    // once the removal below has run.
    const QStringList &skills = distilled.isEmpty() ? route.matched_skill_ids : distilled;
    if (!hasHmiSkill(skills) && !hasHmiSkill(route.matched_skill_ids))
        return false;
    if (hasHmiOwner(project, targetPlc))
        return false;
    // A request for HMI work alone keeps its skills: the HMI gate offers to create a device.
    if (hasHmiSkill(skills) && !needsPlcTarget(skills))
        return false;
    removeHmiSkills(distilled);
    removeHmiSkills(route.matched_skill_ids);
    // Brings the lists back in line: with st-edit and hmi-edit distilled and hmi-edit matched,
    // both end up as st-edit alone. An empty distilled list must not wipe out what was matched.
    if (!distilled.isEmpty())
        route.matched_skill_ids = distilled;
    return true;
}

} // namespace PlcTargetGate
