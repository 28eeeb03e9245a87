/*
 * Offers runtime actions for one PLC and emits the chosen one with the PLC's name. setChoices
 * reduces the requested modes to a list of distinct names and adds a button for each that its
 * action table knows.
 */
#include "RuntimeConnectPickWidget.h"

RuntimeConnectPickWidget::RuntimeConnectPickWidget(QWidget *parent)
    : ChartTargetPickCard(QStringLiteral("RuntimeConnectPickWidget"), parent)
{
}

void RuntimeConnectPickWidget::setChoices(const QString &message, const QString &plcName, const QStringList &modes,
                                          bool interactive)
{
    setUpTarget(interactive, tr("Runtime connection"), message, plcName, tr("Target PLC: %1"));
    QStringList offered;
    for (const QString &mode : modes) {
        const QString action = mode.trimmed().toLower();
        if (!action.isEmpty() && !offered.contains(action))
            offered << action;
    }
    // Without any usable mode the card offers simulation and online; keep_current is then added in
    // either case.
    if (offered.isEmpty())
        offered << QStringLiteral("simulation") << QStringLiteral("online");
    offered << QStringLiteral("keep_current");

    struct Action
    {
        const char *value;
        const char *text;
        ChartCardButtonLook look;
    };
    static const Action actions[] = {
        {"simulation", QT_TR_NOOP("Start simulation"), ChartCardButtonLook::Green},
        {"online", QT_TR_NOOP("Connect online"), ChartCardButtonLook::GreenOutline},
        {"stop_simulation", QT_TR_NOOP("Stop simulation"), ChartCardButtonLook::AmberOutline},
        {"go_offline", QT_TR_NOOP("Go offline"), ChartCardButtonLook::AmberOutline},
        {"keep_current", QT_TR_NOOP("Keep current"), ChartCardButtonLook::GreyOutline},
    };
    // The table, not the caller, fixes the button order, and unknown modes get no button:
    // "Online", "online " and "other" give Connect online and Keep current.
    for (const Action &a : actions) {
        const QString value = QString::fromLatin1(a.value);
        // QT_TR_NOOP only marks the table's texts for translation; the lookup happens here.
        if (offered.contains(value))
            appendTargetButton(tr(a.text), value, a.look);
    }
    closeButtonRow();
}

void RuntimeConnectPickWidget::choose(const QString &action)
{
    emit runtimeActionSelected(targetName(), action);
}
