/*
 * Reads skill files into SkillDefinition values, finds skills by id, and derives the execution
 * tier, request limits and model of a turn from them. loadDirectory runs loadFile on each file,
 * which checks the JSON and leaves the fields to parseObject; a bad file costs only its own skill.
 * Optional fields of the wrong type fall back to a default, so a missing id is the one field error
 * that rejects an object. The loader keeps no state: the caller owns the skill list and passes it
 * to each look-up.
 */
#include "SkillLoader.h"

#include "ISkillRouter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace AgentV2 {

namespace {

QString trimmedText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

// Only a JSON boolean counts. The number 1 or the string "true" gives the absent value, just as a
// missing key does.
bool flag(const QJsonObject &object, const char *key, bool absent = false)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? value.toBool() : absent;
}

// A value that is no array gives an empty list, and entries that are blank or no strings are
// dropped, so callers need only test for emptiness.
QStringList stringList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &entry : value.toArray()) {
        const QString text = entry.toString().trimmed();
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// The text may be one string or an array of lines. Blank entries of an array are kept as empty
// lines, since they separate paragraphs; only the ends of the joined text are trimmed.
QString playbook(const QJsonValue &value)
{
    if (!value.isArray())
        return value.toString().trimmed();
    QStringList lines;
    for (const QJsonValue &entry : value.toArray())
        lines << entry.toString();
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Every entry other than "chat" counts as AgentMode, an unknown word included.
QList<InteractionMode> modes(const QJsonValue &value)
{
    QList<InteractionMode> out;
    for (const QJsonValue &entry : value.toArray())
        out << (entry.toString().trimmed().toLower() == QLatin1String("chat") ? ChatMode : AgentMode);
    return out;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QStringList idParts(const QString &normalized)
{
    return normalized.split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

} // namespace

bool SkillLoader::loadDirectory(const QString &directory, SkillList &skills, QString *error)
{
    setError(error, QString());
    const QDir dir(directory);
    if (!dir.exists()) {
        setError(error, QStringLiteral("skills directory not found: %1").arg(directory));
        return false;
    }
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        setError(error, QStringLiteral("no skill json files in: %1").arg(directory));
        return false;
    }
    // The list is not cleared first: new skills join or replace what the caller passed in, and the
    // emptiness test after the loop looks at the whole list. Failures are gathered here because
    // loadFile clears its error output at each call.
    QStringList messages;
    for (const QString &name : files) {
        SkillDefinition skill;
        QString message;
        if (!loadFile(dir.filePath(name), skill, &message)) {
            messages << message;
            continue;
        }
        // Replacing in place keeps the skill's position, which matters because resolveSkillId
        // settles equal scores in favour of the earlier entry.
        auto same = std::find_if(skills.begin(), skills.end(), [&skill](const SkillDefinition &known) {
            return known.id.compare(skill.id, Qt::CaseInsensitive) == 0;
        });
        if (same != skills.end())
            *same = skill;
        else
            skills << skill;
    }
    if (skills.isEmpty()) {
        setError(error, messages.isEmpty() ? QStringLiteral("no skill json files in: %1").arg(directory)
                                           : messages.join(QStringLiteral("; ")));
        return false;
    }
    // On success the error output may still hold text, so callers must go by the return value and
    // not by an empty error.
    setError(error, messages.join(QStringLiteral("; ")));
    return true;
}

bool SkillLoader::loadFile(const QString &filePath, SkillDefinition &skill, QString *error)
{
    setError(error, QString());
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot open skill file: %1").arg(filePath));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, QStringLiteral("invalid skill json: %1 (%2 at offset %3)")
                            .arg(filePath, parseError.errorString())
                            .arg(parseError.offset));
        return false;
    }
    if (!document.isObject()) {
        setError(error, QStringLiteral("invalid skill json: %1 (root must be a JSON object)").arg(filePath));
        return false;
    }
    return parseObject(document.object(), &skill, error);
}

bool SkillLoader::parseObject(const QJsonObject &object, SkillDefinition *skill, QString *error)
{
    setError(error, QString());
    if (!skill)
        return false;
    // Fields are read into a local value that is copied out only at the end, so a failed parse
    // leaves the caller's skill as it was.
    SkillDefinition read;
    read.id = trimmedText(object, "id");
    if (read.id.isEmpty()) {
        setError(error, QStringLiteral("skill id is required"));
        return false;
    }
    read.name = trimmedText(object, "name");
    read.description = trimmedText(object, "description");
    read.category = trimmedText(object, "category");
    read.mutation_level = trimmedText(object, "mutation_level");
    read.risk_level = trimmedText(object, "risk_level");
    read.requires_confirmation = flag(object, "requires_confirmation");
    read.requires_audit = flag(object, "requires_audit");
    read.when_to_use = trimmedText(object, "when_to_use");
    read.when_not_to_use = trimmedText(object, "when_not_to_use");
    read.triggers = stringList(object.value(QStringLiteral("triggers")));
    read.modes = modes(object.value(QStringLiteral("modes")));
    // SkillRouter::route skips a skill whose modes lack the current one, so an empty list would
    // keep the skill from ever being scored. No modes given therefore means both.
    if (read.modes.isEmpty())
        read.modes = {ChatMode, AgentMode};
    read.preferred_tools = stringList(object.value(QStringLiteral("preferred_tools")));
    read.restrict_tools = flag(object, "restrict_tools");
    read.combinable_with = stringList(object.value(QStringLiteral("combinable_with")));
    const double priority = object.value(QStringLiteral("priority")).toDouble(0);
    // Only whole numbers are taken: 3.0 gives 3, while 2.5 gives 0 and not 2.
    read.priority = priority == static_cast<int>(priority) ? static_cast<int>(priority) : 0;
    read.playbook_markdown = playbook(object.value(QStringLiteral("playbook_markdown")));
    const QJsonObject sections = object.value(QStringLiteral("sections")).toObject();
    for (auto it = sections.begin(); it != sections.end(); ++it)
        read.sections.insert(it.key(), it.value().toString());
    read.scoring_rules = parseScoringRules(object.value(QStringLiteral("scoring_rules")));
    if (object.contains(QStringLiteral("execution_tier")))
        read.execution_tier = parseExecutionTier(object.value(QStringLiteral("execution_tier")).toString());
    read.sub_plan_support = flag(object, "sub_plan_support");
    read.sub_plan_rule = trimmedText(object, "sub_plan_rule");
    read.sub_plan_completion = trimmedText(object, "sub_plan_completion");
    read.routable = flag(object, "routable", true);
    *skill = read;
    return true;
}

// Turns the JSON rules into the two kinds that SkillRouter::scoreSkill knows. Rules of another
// type, without a positive weight or without usable terms are left out, so each rule returned can
// raise a score and none can lower it.
QList<SkillScoringRule> SkillLoader::parseScoringRules(const QJsonValue &value)
{
    QList<SkillScoringRule> rules;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        const QString type = object.value(QStringLiteral("type")).toString().trimmed().toLower();
        SkillScoringRule rule;
        rule.weight = object.value(QStringLiteral("weight")).toDouble(0);
        rule.case_insensitive = flag(object, "case_insensitive");
        if (rule.weight <= 0)
            continue;
        if (type == QLatin1String("contains")) {
            rule.kind = 0;
            rule.terms = stringList(object.value(QStringLiteral("terms")));
            if (!rule.terms.isEmpty())
                rules << rule;
        } else if (type == QLatin1String("all")) {
            rule.kind = 1;
            for (const QJsonValue &group : object.value(QStringLiteral("any_groups")).toArray()) {
                const QStringList terms = stringList(group);
                // An empty group could never be met and would block its whole rule, so it is
                // dropped.
                if (!terms.isEmpty())
                    rule.any_groups << terms;
            }
            // The short form is read only when any_groups gave nothing. Each "all" term becomes a
            // group of its own and the "any" terms share one: all [a, b] with any [c, d] gives
            // [a], [b], [c, d], so a text needs a, b and one of c or d.
            if (rule.any_groups.isEmpty()) {
                for (const QString &term : stringList(object.value(QStringLiteral("all"))))
                    rule.any_groups << QStringList{term};
                const QStringList any = stringList(object.value(QStringLiteral("any")));
                if (!any.isEmpty())
                    rule.any_groups << any;
            }
            // A rule without groups must not get through: the test that every group matches is
            // true for an empty list, so the rule would add its weight to any text.
            if (!rule.any_groups.isEmpty())
                rules << rule;
        }
    }
    return rules;
}

// Unknown or empty words give Normal, so a typing error in a skill file does not reject it.
ExecutionTier SkillLoader::parseExecutionTier(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("easy") || word == QStringLiteral("容易"))
        return ExecutionTier::Easy;
    if (word == QLatin1String("hard") || word == QStringLiteral("困难"))
        return ExecutionTier::Hard;
    return ExecutionTier::Normal;
}

// Returns a copy of the first match. Callers tell a miss by the empty id.
SkillDefinition SkillLoader::findSkillById(const SkillList &skills, const QString &id)
{
    for (const SkillDefinition &skill : skills) {
        if (skill.id.compare(id, Qt::CaseInsensitive) == 0)
            return skill;
    }
    return SkillDefinition();
}

// White space is removed, not turned into a dash: "Main_Wiring" gives "main-wiring", but "main
// wiring" gives "mainwiring".
QString SkillLoader::normalizeSkillId(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString out = text.trimmed().toLower();
    out.replace(QLatin1Char('_'), QLatin1Char('-'));
    return out.remove(blanks);
}

// Tries the id as written, then its normalized form, then a score for partial matches. The result
// is spelled as in the skill list, not as in the text.
QString SkillLoader::resolveSkillId(const SkillList &skills, const QString &text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return QString();
    const SkillDefinition exact = findSkillById(skills, wanted);
    if (!exact.id.isEmpty())
        return exact.id;
    const QString normalized = normalizeSkillId(wanted);
    if (normalized.isEmpty())
        return QString();
    const QStringList wantedParts = idParts(normalized);
    const SkillDefinition *best = nullptr;
    int bestScore = 0;
    for (const SkillDefinition &skill : skills) {
        if (skill.id.compare(wanted, Qt::CaseInsensitive) == 0)
            return skill.id;
        const QString id = normalizeSkillId(skill.id);
        if (id.isEmpty())
            continue;
        if (id == normalized)
            return skill.id;
        int score = 0;
        // When one id contains the other, the score is the length of the shorter: "wiring" against
        // "main-wiring" scores 6. Otherwise each wanted part that the id also has counts 4, so
        // "edit-hmi" scores 8 against "hmi-edit" but 4 against "st-edit". The strict comparison
        // below keeps the earlier skill on a tie.
        if (id.contains(normalized) || normalized.contains(id)) {
            score = qMin(id.size(), normalized.size());
        } else {
            const QStringList parts = idParts(id);
            for (const QString &part : wantedParts)
                score += parts.contains(part) ? 4 : 0;
        }
        if (score > bestScore) {
            bestScore = score;
            best = &skill;
        }
    }
    // Four points mean one shared part or a contained text of at least four characters. "st" alone
    // scores 2 against "st-edit" and resolves to nothing.
    return best && bestScore >= 4 ? best->id : QString();
}

QStringList SkillLoader::routableSkillIds(const SkillList &skills)
{
    QStringList ids;
    for (const SkillDefinition &skill : skills) {
        if (skill.routable && !skill.id.isEmpty())
            ids << skill.id;
    }
    std::sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return ids;
}

ExecutionTier turnExecutionTier(const ISkillRouter *router, const QStringList &skillIds, const QString &stepSkillId)
{
    // A step's own skill replaces the turn's skills in the weighing, so a light step is not raised
    // by a heavy skill chosen for the turn.
    const QStringList weighed = stepSkillId.trimmed().isEmpty() ? skillIds : QStringList{stepSkillId.trimmed()};
    ExecutionTier tier = ExecutionTier::Normal;
    for (const QString &id : weighed) {
        // Tested before the router is used, so the result is Hard even with a null router.
        if (id == QLatin1String("st-edit"))
            return ExecutionTier::Hard;
        if (!router)
            continue;
        const SkillDefinition skill = router->skillById(id);
        // The tier starts at Normal and only rises, so an Easy skill has no effect here. An id the
        // router does not know is passed over.
        if (!skill.id.isEmpty() && skill.execution_tier > tier)
            tier = skill.execution_tier;
    }
    return tier;
}

// Easy and Normal share the same limits; modelForTier is where they differ. Temperature, topP and
// seed keep their struct defaults in every tier.
TierRequestOptions tierRequestOptions(ExecutionTier tier)
{
    TierRequestOptions options;
    if (tier == ExecutionTier::Hard) {
        options.thinking = true;
        options.thinkingBudget = 1024;
        options.maxTokens = 8192;
        options.timeoutMs = 240000;
    } else {
        options.maxTokens = 4096;
        options.timeoutMs = 120000;
    }
    return options;
}

// The chosen name may come back empty, which LlmRequest reads as the adapter's default model.
QString modelForTier(ExecutionTier tier, const QString &model, const QString &easyModel)
{
    return tier == ExecutionTier::Easy ? easyModel.trimmed() : model.trimmed();
}

} // namespace AgentV2
