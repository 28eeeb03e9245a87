#include "PulseWizardOps.h"

#include "PulseWizardDialog.h"

#include <hardware/ops/ChannelAddresses.h>

#include <QLabel>
#include <QVBoxLayout>

bool hasPulseIoKind(const QJsonArray &entries)
{
    for (const QJsonValue &entry : entries) {
        if (isPulseIoKind(requirementIoKind(entry.toObject())))
            return true;
    }
    return false;
}

bool proposalNeedsPulseWizard(const QJsonObject &proposal)
{
    if (!proposal.value(QStringLiteral("pulse_wizard")).toObject().isEmpty())
        return false;
    for (const char *key : {"slots", "requirements", "io_requirements"}) {
        if (hasPulseIoKind(proposal.value(QLatin1String(key)).toArray()))
            return true;
    }
    return false;
}

QJsonObject runPulseWizardHeadless(const QJsonObject &proposal, Hardwareconfig *hardware)
{
    PulseWizardDialog dialog(proposal, hardware, nullptr);
    return dialog.acceptedResult();
}

QLabel *makeAuditBypassWarningLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("hwAuditBypassWarning"));
    // The warning may quote what the assistant wrote.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("QLabel#hwAuditBypassWarning {  background: #FFF4E5; color: #7A4F01;  border: 1px "
                                        "solid #E6B84A; border-radius: 4px;  padding: 8px 10px;}"));
    return label;
}

void insertAuditBypassWarning(QWidget *dialog, const QString &text)
{
    const QString warning = text.trimmed();
    auto *layout = dialog ? qobject_cast<QVBoxLayout *>(dialog->layout()) : nullptr;
    if (warning.isEmpty() || !layout)
        return;
    layout->insertWidget(1, makeAuditBypassWarningLabel(dialog, warning), 0);
}
