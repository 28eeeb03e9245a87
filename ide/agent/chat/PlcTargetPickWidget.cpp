/*
 * Lets the user pick a target device from a list of names or ask for a new one. The constructor
 * prepares the text label and the button row; setChoices sets the title for the kind of device and
 * adds the buttons. Picking a name locks the card and emits plcSelected, for HMI devices too.
 */
#include "PlcTargetPickWidget.h"

#include <QLabel>

namespace {
const ChartPickCard::Look kLook{"#f2f7ff", "#c5d8f0",
                                "color:#005fb8;font-weight:600;font-size:14px;background:transparent;border:none;", 10};
}

PlcTargetPickWidget::PlcTargetPickWidget(QWidget *parent)
    : ChartPickCard(QStringLiteral("PlcTargetPickWidget"), kLook, parent)
{
    m_body = addLabel(QStringLiteral("color:#334155;font-size:13px;background:transparent;border:none;"), true);
    addButtonRow();
}

void PlcTargetPickWidget::setChoices(const QString &message, const QStringList &candidates,
                                     const QStringList &mentioned, bool allowCreate, bool interactive,
                                     const QString &kind)
{
    beginSetUp(interactive);
    m_body->setText(message);
    const bool hmi = kind.compare(QLatin1String("hmi"), Qt::CaseInsensitive) == 0;
    // An empty list counts as having no targets only when creating is allowed; otherwise the title
    // still asks for a selection.
    const bool noTargets = allowCreate && candidates.isEmpty();
    if (hmi)
        m_title->setText(noTargets ? tr("No HMI device in this project") : tr("Select target HMI"));
    else
        m_title->setText(noTargets ? tr("No PLC in this project") : tr("Select target PLC"));

    // Mentions are compared trimmed and in lower case, so " plc_1 " marks the candidate "PLC_1".
    // The signal carries the candidate's own spelling, trimmed.
    QStringList mentionedNames;
    for (const QString &name : mentioned)
        mentionedNames << name.trimmed().toLower();
    for (const QString &candidate : candidates) {
        const QString name = candidate.trimmed();
        if (name.isEmpty())
            continue;
        const bool isMentioned = mentionedNames.contains(name.toLower());
        // The lambda copies name, because the loop variable is gone by the time the button is
        // clicked.
        appendButton(isMentioned ? tr("%1 (mentioned \u2014 please confirm)").arg(name) : name, name,
                     isMentioned ? ChartCardButtonLook::Amber : ChartCardButtonLook::BlueOutline, true,
                     [this, name] {
                         lock();
                         emit plcSelected(name);
                     });
    }
    if (allowCreate)
        appendButton(hmi ? tr("Create HMI") : tr("Create PLC"), QStringLiteral("create"),
                     ChartCardButtonLook::PrimaryBlue, true, [this] { emit createPlcRequested(); });
    closeButtonRow();
}
