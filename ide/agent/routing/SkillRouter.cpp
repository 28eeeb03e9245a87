/*
 * Picks skills for a turn by scoring its text against each skill's triggers and rules, then lets
 * the frame paths in the request put their skills at the head of the candidates. From the two best
 * scores route derives a margin and a confidence, which decide whether it also returns matched
 * skills or only candidates. The look-ups pass through to SkillLoader on a skill list that the
 * router points to but does not copy. The explore keywords are the one thing cached between calls.
 */
#include "SkillRouter.h"

#include "SkillLoader.h"

#include <agent/AgentV2Util.h>
#include <agent/base/PluginFramePaths.h>

#include <QFile>
#include <QJsonArray>

#include <algorithm>

namespace AgentV2 {

namespace {

void addOnce(QStringList &ids, const QString &id)
{
    if (!ids.contains(id, Qt::CaseInsensitive))
        ids << id;
}

bool isAsciiAlnum(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}

// The limit of 256 leaves ideographs out, although Qt counts them as letters. A short term written
// directly against Chinese text can thus still stand as a word.
bool isWordNeighbour(QChar c)
{
    return c.unicode() < 256 && c.isLetterOrNumber();
}

// Covers the CJK Unified Ideographs block and its Extension A.
bool isIdeograph(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF);
}

// Terms of up to three ASCII letters or digits turn up inside many longer words, so termMatches
// asks for word edges around them.
bool isShortWordTerm(const QString &term)
{
    return term.size() <= 3 && std::all_of(term.begin(), term.end(), isAsciiAlnum);
}

// Accepts both spellings of the folder name. The comparison is exact, case included.
bool lastSegmentIsInterruptConfig(const QString &path)
{
    const QString last = AgentV2Util::lastPathSegment(path);
    return last == QLatin1String("Interrupt Conig") || last == QLatin1String("Interrupt Config");
}

// Reads only the array form of frame_paths; a single string gives no lines here, though route
// still adds it to the scored text.
QStringList framePathLines(const TurnRequest &request)
{
    QStringList lines;
    for (const QJsonValue &entry : request.extras.value(QStringLiteral("frame_paths")).toArray()) {
        const QString path = entry.toString().trimmed();
        if (!path.isEmpty())
            lines << path;
    }
    return lines;
}

const QStringList &builtInExploreKeywords()
{
    static const QStringList words{"列出", "有哪些", "查找", "结构", "目录", "glob", "grep", "list", "explore", "show all"};
    return words;
}

} // namespace

// Only the pointer is kept, so the list must outlive the router, and changes to it show at the
// next call. A null list is allowed and gives empty results.
SkillRouter::SkillRouter(const SkillList *skills, const SkillRouterConfig &config)
    : m_skills(skills), m_config(config)
{
}

QString SkillRouter::skillCatalogText() const
{
    return catalogText(QStringList());
}

// An empty filter lists every skill; a filter that matches none leaves only the heading. One line
// reads "- id: when to use | NOT: when not to use", with the last part only if the skill has it.
QString SkillRouter::catalogText(const QStringList &filter) const
{
    if (!m_skills)
        return QString();
    QString text = QStringLiteral("[Candidates]\n");
    for (const SkillDefinition &skill : *m_skills) {
        if (!filter.isEmpty() && !filter.contains(skill.id, Qt::CaseInsensitive))
            continue;
        text += QStringLiteral("- %1: %2").arg(skill.id, skill.when_to_use);
        if (!skill.when_not_to_use.isEmpty())
            text += QStringLiteral(" | NOT: %1").arg(skill.when_not_to_use);
        text += QLatin1Char('\n');
    }
    return text.trimmed();
}

SkillDefinition SkillRouter::skillById(const QString &id) const
{
    return m_skills ? SkillLoader::findSkillById(*m_skills, id) : SkillDefinition();
}

QString SkillRouter::resolveSkillId(const QString &text) const
{
    return m_skills ? SkillLoader::resolveSkillId(*m_skills, text) : QString();
}

QStringList SkillRouter::routableSkillIds() const
{
    return m_skills ? SkillLoader::routableSkillIds(*m_skills) : QStringList();
}

QString SkillRouter::routedText(const TurnRequest &request)
{
    const QString plain = request.plainText.trimmed();
    return plain.isEmpty() ? request.text.trimmed() : plain;
}

SkillRouteResult SkillRouter::route(const TurnRequest &request, InteractionMode mode)
{
    SkillRouteResult result;
    if (!m_skills)
        return result;
    const QString routed = routedText(request);
    // The frame paths are added to the scored text so that triggers can hit on them. The routed
    // text stays without them, so a word inside a path is not taken for the user's intent.
    QString scoring = request.plainText.trimmed().isEmpty() ? request.text : request.plainText;
    const QJsonValue frames = request.extras.value(QStringLiteral("frame_paths"));
    if (frames.isString())
        scoring += QLatin1Char('\n') + frames.toString();
    for (const QJsonValue &entry : frames.toArray())
        scoring += QLatin1Char('\n') + entry.toString();
    scoring = scoring.trimmed();

    QVector<SkillCandidate> candidates;
    for (const SkillDefinition &skill : *m_skills) {
        if (!skill.modes.contains(mode))
            continue;
        const double score = scoreSkill(skill, scoring);
        if (score > 0)
            candidates.append({skill.id, score, skill.priority});
    }
    // Equal scores go by higher priority, then by id. The id makes the order the same at each run,
    // whatever the order of the list, as std::sort does not keep equal entries in place.
    std::sort(candidates.begin(), candidates.end(), [](const SkillCandidate &a, const SkillCandidate &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.priority != b.priority)
            return a.priority > b.priority;
        return a.id < b.id;
    });

    const int maxCandidates = qMax(1, m_config.maxCandidates);
    for (int i = 0; i < candidates.size() && i < maxCandidates; ++i)
        result.candidate_skill_ids << candidates.at(i).id;
    // Each path skill goes to the front, so the last one found ends up first. With candidates
    // [user-types], a limit of 2 and path skills [interrupt-config, st-edit], the result is
    // [st-edit, interrupt-config]. An id already present is removed first, so it moves instead of
    // appearing twice.
    for (const QString &id : framePathSkills(request, routed)) {
        QStringList &ids = result.candidate_skill_ids;
        ids.erase(std::remove_if(ids.begin(), ids.end(),
                                 [&id](const QString &known) { return known.compare(id, Qt::CaseInsensitive) == 0; }),
                  ids.end());
        result.candidate_skill_ids.prepend(id);
        while (result.candidate_skill_ids.size() > maxCandidates)
            result.candidate_skill_ids.removeLast();
    }

    const double best = candidates.isEmpty() ? 0 : candidates.at(0).score;
    const double second = candidates.size() < 2 ? 0 : candidates.at(1).score;
    // Margin and confidence come from the text scores alone; skills added by frame paths do not
    // change them. One trigger hit scores at least 1.02 and so gives 0.65 or more. Scores below 1
    // come from rule weights alone: 0.6 without a rival gives 0.3, while 0.9 against 0.8 is nearly
    // a tie and gives 0.4.
    result.rule_score_margin = best - second;
    if (best <= 0)
        result.confidence = 0;
    else if (best >= 3)
        result.confidence = 0.95;
    else if (best >= 2)
        result.confidence = 0.85;
    else if (best >= 1)
        result.confidence = 0.65;
    else if (second > 0 && best - second < 0.25)
        result.confidence = 0.4;
    else
        result.confidence = qMin(0.55, best * 0.5);

    // A clear winner that is also the sole candidate is matched before the confidence limit below
    // is looked at, so it passes even when minConfidence is above its value.
    if (!candidates.isEmpty() && best - second >= m_config.minScoreMargin && result.confidence >= 0.85
        && result.candidate_skill_ids.size() == 1) {
        result.matched_skill_ids = result.candidate_skill_ids;
        return result;
    }
    // The candidates, margin and confidence are already filled in, so the caller still gets them
    // when nothing is matched.
    if (m_config.requireConfidence && result.confidence < m_config.minConfidence)
        return result;

    // Goes through the full sorted list, not the shortened candidate ids. The best skill is taken
    // as it is; a later one joins only if it and some skill already matched may be combined, and
    // it is enough that one of the two names the other. A skill passed over is not tried again
    // after others have joined.
    const int maxMatched = qMax(1, m_config.maxMatchedSkills);
    for (const SkillCandidate &candidate : qAsConst(candidates)) {
        if (result.matched_skill_ids.size() >= maxMatched)
            break;
        if (candidate.id.isEmpty() || result.matched_skill_ids.contains(candidate.id, Qt::CaseInsensitive))
            continue;
        if (result.matched_skill_ids.isEmpty()) {
            result.matched_skill_ids << candidate.id;
            continue;
        }
        const SkillDefinition skill = skillById(candidate.id);
        const bool combinable = std::any_of(result.matched_skill_ids.begin(), result.matched_skill_ids.end(),
                                            [&](const QString &matchedId) {
                                                const SkillDefinition matched = skillById(matchedId);
                                                return matched.combinable_with.contains(candidate.id, Qt::CaseInsensitive)
                                                       || skill.combinable_with.contains(matched.id, Qt::CaseInsensitive);
                                            });
        if (combinable)
            result.matched_skill_ids << candidate.id;
    }
    return result;
}

// Each trigger found adds 1 plus 0.02 per character, with the extra capped at 0.5: ten characters
// add 1.2, and 25 or more add 1.5. Longer triggers are more specific and so weigh more. A rule
// adds its weight once, however many of its terms occur.
double SkillRouter::scoreSkill(const SkillDefinition &skill, const QString &text)
{
    double score = 0;
    const QString lower = text.toLower();
    for (const QString &trigger : skill.triggers) {
        const QString term = trigger.trimmed();
        if (!term.isEmpty() && termMatches(lower, term.toLower(), true))
            score += 1 + qMin(0.5, 0.02 * term.size());
    }
    for (const SkillScoringRule &rule : skill.scoring_rules) {
        auto matchesAny = [&](const QStringList &terms) {
            return std::any_of(terms.begin(), terms.end(), [&](const QString &term) {
                return termMatches(text, term, rule.case_insensitive);
            });
        };
        if (rule.kind == 0 && matchesAny(rule.terms))
            score += rule.weight;
        else if (rule.kind == 1 && std::all_of(rule.any_groups.begin(), rule.any_groups.end(), matchesAny))
            score += rule.weight;
    }
    return score;
}

bool SkillRouter::termMatches(const QString &text, const QString &term, bool ignoreCase)
{
    if (term.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (!isShortWordTerm(term))
        return text.contains(term, cs);
    // Two letters need a stricter test: no word character before them, and a digit or ideograph
    // right after. "FB" is found in "FB1" but not in "FB block" or at the end of the text. Other
    // short terms need a free edge on both sides, so "hmi" is found in "open hmi" but not in
    // "hmix".
    const bool twoLetters = term.size() == 2 && term.at(0).isLetter() && term.at(1).isLetter();
    // Goes on past a failed place, since a later occurrence may stand alone: in "xhmi hmi" the
    // second one counts.
    for (int p = text.indexOf(term, 0, cs); p >= 0; p = text.indexOf(term, p + 1, cs)) {
        const int after = p + term.size();
        const bool wordBefore = p > 0 && isWordNeighbour(text.at(p - 1));
        if (twoLetters) {
            if (!wordBefore && after < text.size() && (text.at(after).isDigit() || isIdeograph(text.at(after))))
                return true;
        } else if (!wordBefore && !(after < text.size() && isWordNeighbour(text.at(after)))) {
            return true;
        }
    }
    return false;
}

bool SkillRouter::isHmiFramePath(const QString &path)
{
    const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(path);
    return info.kind != 0 && (info.rootForm == 1 || info.kind != 1);
}

// The folder is looked for with either kind of slash and in exact case. A path that also holds an
// IRQC_SHANDOW folder counts only if its last segment names the interrupt configuration.
bool SkillRouter::isInterruptFramePath(const QString &path)
{
    const QString line = path.trimmed();
    if ((line.contains(QLatin1String("/IRQC/")) || line.contains(QLatin1String("\\IRQC\\")))
        && !line.contains(QLatin1String("/IRQC_SHANDOW")) && !line.contains(QLatin1String("\\IRQC_SHANDOW")))
        return true;
    return lastSegmentIsInterruptConfig(line);
}

// Collects what the paths show over all lines first and adds the skills afterwards, so the order
// of the result does not depend on the order of the paths. As route puts each one in front, those
// added last here rank highest.
QStringList SkillRouter::framePathSkills(const TurnRequest &request, const QString &routedText)
{
    QStringList skills;
    const QStringList lines = framePathLines(request);
    const QString joined = lines.join(QLatin1Char('\n'));
    if (joined.trimmed().isEmpty())
        return skills;
    if (joined.contains(QLatin1String("UserStructForm"), Qt::CaseInsensitive)
        || joined.contains(QLatin1String("UserEnumForm"), Qt::CaseInsensitive))
        addOnce(skills, QStringLiteral("user-types"));
    if (joined.contains(QLatin1String("(FBMonitor)"), Qt::CaseInsensitive)
        || joined.contains(QLatin1String("(FCMonitor)"), Qt::CaseInsensitive))
        addOnce(skills, QStringLiteral("simulation"));

    bool interrupt = false, hmi = false, eip = false, hardware = false, main = false, block = false;
    for (const QString &line : lines) {
        interrupt = interrupt || isInterruptFramePath(line);
        const bool hmiLine = isHmiFramePath(line);
        hmi = hmi || hmiLine;
        eip = eip || pluginKeyFromPath(line).compare(QLatin1String("EthernetIP_Master"), Qt::CaseInsensitive) == 0;
        // An interrupt configuration page below the hardware folder belongs to interrupt-config
        // alone, hence the exclusion.
        hardware = hardware
                   || ((line.contains(QLatin1String("Hardwareconfig"), Qt::CaseInsensitive)
                        || line.contains(QLatin1String("User variable"), Qt::CaseInsensitive)
                        || line.contains(QLatin1String("/Axis"), Qt::CaseInsensitive)
                        || line.contains(QLatin1String("/Hsc"), Qt::CaseInsensitive))
                       && !lastSegmentIsInterruptConfig(line));
        // HMI paths are kept out of these two tests, so a "/Main" or "/FB/" within one does not
        // bring in a program skill.
        if (!hmiLine) {
            main = main || line.contains(QLatin1String("/Main"), Qt::CaseInsensitive);
            block = block || line.contains(QLatin1String("/FB/"), Qt::CaseInsensitive)
                    || line.contains(QLatin1String("/FC/"), Qt::CaseInsensitive);
        }
    }
    const bool writeIntent = AgentV2Util::hasWriteIntent(routedText);
    if (interrupt)
        addOnce(skills, QStringLiteral("interrupt-config"));
    if (hmi)
        addOnce(skills, writeIntent ? QStringLiteral("hmi-edit") : QStringLiteral("hmi-preview"));
    if (eip)
        addOnce(skills, QStringLiteral("eip-config"));
    if (hardware)
        addOnce(skills, QStringLiteral("hardware-config"));
    const QStringList keywords = exploreKeywords();
    // Write intent wins over explore words: a request that both lists and changes something gets
    // the editing skill. If main and block both lead to project-explore, addOnce keeps a single
    // entry.
    const bool explore = !writeIntent && std::any_of(keywords.begin(), keywords.end(), [&](const QString &word) {
        return routedText.contains(word, Qt::CaseInsensitive);
    });
    if (main)
        addOnce(skills, explore ? QStringLiteral("project-explore") : QStringLiteral("main-wiring"));
    if (block)
        addOnce(skills, explore ? QStringLiteral("project-explore") : QStringLiteral("st-edit"));
    return skills;
}

// The keywords are read again only when the language folder changes, so an edit to the file in the
// same folder is not seen until then. The cache is shared by all routers and has no lock, so calls
// belong on one thread.
QStringList SkillRouter::exploreKeywords()
{
    static QString loadedFolder;
    static QStringList keywords;
    const QString folder = AgentV2Util::agentLanguageFolder();
    if (folder == loadedFolder && !keywords.isEmpty())
        return keywords;
    loadedFolder = folder;
    keywords.clear();
    QFile file(AgentV2Util::agentResourcePath(QStringLiteral("prompts/explore-intent-keywords.md")));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QString word = line.trimmed();
            if (!word.isEmpty() && !word.startsWith(QLatin1Char('#')) && !keywords.contains(word, Qt::CaseInsensitive))
                keywords << word;
        }
    }
    // A file that is missing or holds only blank and "#" lines leaves the built-in words, which
    // are then cached like loaded ones.
    if (keywords.isEmpty())
        keywords = builtInExploreKeywords();
    return keywords;
}

} // namespace AgentV2
