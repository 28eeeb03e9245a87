#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class Hardwareconfig;
class QLabel;
class QWidget;

// The entry points through which the assistant's hardware proposal service uses the pulse wizard.

bool hasPulseIoKind(const QJsonArray &entries);
// False once the proposal carries a non-empty "pulse_wizard" object.
bool proposalNeedsPulseWizard(const QJsonObject &proposal);
// The result of the wizard confirmed as it opens, without showing it.
QJsonObject runPulseWizardHeadless(const QJsonObject &proposal, Hardwareconfig *hardware);
QLabel *makeAuditBypassWarningLabel(QWidget *parent, const QString &text);
// Puts the warning under the dialog's header; blank text or a layout other than a vertical box does nothing.
void insertAuditBypassWarning(QWidget *dialog, const QString &text);
