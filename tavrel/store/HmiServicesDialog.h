#pragma once

#include <tavrel/TavrelExport.h>
#include <tavrel/store/HmiServicesConfig.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class QWidget;

// Edits the project's services document, one page per service the model's
// profiles offer. True when the user accepted and the edited document passed
// the check; the document is changed only then.
TAVREL_EXPORT bool hmiEditExternalServicesDialog(QWidget *parent, QJsonObject *services,
                                                 const HmiServicesEditContext &context);

// Dotted keys inside a service section: "tcp.listenPort" is "listenPort" of "tcp".
TAVREL_EXPORT QJsonValue hmiServiceValueAt(const QJsonObject &section, const QString &key);
TAVREL_EXPORT void hmiSetServiceValueAt(QJsonObject *section, const QString &key, const QJsonValue &value);
