#include "SkillRouteClarifier.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace SkillRouteClarifier {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SkillRouteClarifier", text);
}

QString firstOpening()
{
    return tr("I could not tell which kind of task you need. Please state your goal in one sentence, for example:");
}

QString closingLine()
{
    return tr("Reply with your choice, or describe the requirement clearly.");
}

QString attachedDocumentBullet()
{
    return tr("• [Attached document Q&A] Only look up / summarize the attachment (do not change the project)");
}

QString bothBullet()
{
    return tr("• Do both hardware configuration and program code");
}

bool nonEmptyArray(const QJsonObject &extras, const char *key)
{
    return !extras.value(QLatin1String(key)).toArray().isEmpty();
}

QStringList skillBullets(const AgentV2::ISkillRouter &router)
{
    QStringList bullets;
    bool hasStEdit = false;
    for (const QString &id : clarifySkillIds()) {
        const AgentV2::SkillDefinition skill = router.skillById(id);
        if (skill.id.isEmpty() || !skill.routable)
            continue;
        QString hint = shortLabel(skill.when_to_use);
        if (hint.isEmpty())
            hint = shortLabel(skill.description);
        if (hint.isEmpty())
            hint = skill.name;
        bullets << tr("• [%1] %2").arg(skill.name, hint);
        if (id == QLatin1String("st-edit"))
            hasStEdit = true;
        if (id == QLatin1String("hardware-config") && hasStEdit)
            bullets << bothBullet();
    }
    return bullets;
}

QStringList closerMatches(const AgentV2::ISkillRouter &router, const AgentV2::SkillRouteResult &route)
{
    QStringList names;
    for (const QString &id : route.candidate_skill_ids) {
        const AgentV2::SkillDefinition skill = router.skillById(id);
        if (skill.id.isEmpty() || skill.name.isEmpty()
            || skill.id.compare(QLatin1String("revise"), Qt::CaseInsensitive) == 0)
            continue;
        if (!names.contains(skill.name))
            names << skill.name;
    }
    return names;
}

} // namespace

QStringList clarifySkillIds()
{
    return {QStringLiteral("attach-doc"),       QStringLiteral("st-edit"),        QStringLiteral("hardware-config"),
            QStringLiteral("modbus-config"),    QStringLiteral("eip-config"),     QStringLiteral("interrupt-config"),
            QStringLiteral("hmi-edit"),         QStringLiteral("hmi-preview"),    QStringLiteral("main-wiring"),
            QStringLiteral("user-types"),       QStringLiteral("project-explore"), QStringLiteral("project-optimize"),
            QStringLiteral("ide-manual"),       QStringLiteral("simulation")};
}

QStringList fallbackBullets()
{
    return {attachedDocumentBullet(),
            tr("• [ST program edit] Create or modify FB/FC logic or pins"),
            tr("• [Hardware & user variables] Configure slots, IO, and variable tables"),
            tr("• [Industrial communication] Configure Modbus or EtherNet/IP masters and devices"),
            tr("• [Interrupt config] Create IRQC service programs and bind Xn edge triggers"),
            tr("• [HMI screens] Create or edit operator screens under PLC_x/HMI or a standalone HMI device"),
            tr("• [HMI simulation] Inspect palisade --sim values or click symptoms (do not edit screens)"),
            bothBullet(),
            tr("• [Main wiring] Instantiate task blocks in Main and wire pins"),
            tr("• [User types] Define structs or enums"),
            tr("• [Project explore] Browse project structure (read-only)"),
            tr("• [Project optimize] Evaluate or reorganize existing programs"),
            tr("• [IDE manual] Look up menus, download, compile, and usage"),
            tr("• [Simulation & online] Simulation, monitoring, or force")};
}

QString fallbackQuestion()
{
    QStringList lines{firstOpening(), QString()};
    lines << fallbackBullets() << QString() << closingLine();
    return lines.join(QLatin1Char('\n'));
}

bool hasAttachmentHints(const TurnInput &input)
{
    return nonEmptyArray(input.extras, "attached_files") || nonEmptyArray(input.extras, "attached_folders")
        || nonEmptyArray(input.extras, "frame_paths") || input.text.contains(QLatin1String("[@"));
}

QString shortLabel(const QString &text)
{
    QString label = text.trimmed();
    if (label.isEmpty())
        return label;
    static const QChar marks[] = {QChar(0xFF1B), QChar(0x3002), QLatin1Char(';'),
                                  QLatin1Char('.'), QChar(0xFF0C), QLatin1Char(',')};
    int cut = -1;
    for (const QChar mark : marks) {
        const int at = label.indexOf(mark, 9);
        if (at >= 0 && (cut < 0 || at < cut))
            cut = at;
    }
    if (cut >= 0)
        label = label.left(cut).trimmed();
    if (label.size() > 42)
        label = label.left(42) + QStringLiteral("...");
    return label;
}

QString buildQuestion(const AgentV2::ISkillRouter *router, const TurnInput &input,
                      const AgentV2::SkillRouteResult &route, int attempt)
{
    if (!router)
        return fallbackQuestion();
    const QStringList bullets = skillBullets(*router);
    if (bullets.isEmpty())
        return fallbackQuestion();
    QStringList lines;
    lines << (attempt <= 1 ? firstOpening()
                           : tr("Still unclear. Please be more specific about which kind of task you need, for "
                                "example:"))
          << QString() << bullets;
    if (hasAttachmentHints(input)) {
        lines << QString() << tr("You attached file(s) or folder(s). Please also choose:") << attachedDocumentBullet()
              << tr("• Implement in the project according to the attachment (pick a skill above, e.g. Modbus / ST / "
                    "hardware)")
              << tr("• If you attached a requirements file: say whether to implement it fully or only part of it");
    }
    const QStringList closer = closerMatches(*router, route);
    if (!closer.isEmpty())
        lines << QString() << tr("Based on your input, the closer matches may be: %1.").arg(closer.join(tr(", ")));
    lines << QString() << closingLine();
    return lines.join(QLatin1Char('\n'));
}

} // namespace SkillRouteClarifier
