#pragma once

#include <tavrel/TavrelExport.h>

#include <QJsonObject>

// Replaces every non-empty OPC UA user "password" by its "passwordHash". The
// MQTT broker password stays as entered: the client has to send it.
TAVREL_EXPORT void hmiHashServicePasswords(QJsonObject *services);
