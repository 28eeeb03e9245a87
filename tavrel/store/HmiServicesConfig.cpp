#include "HmiServicesConfig.h"

#include <tavrel/model/HmiModel.h>

#include <QJsonArray>

void hmiHashServicePasswords(QJsonObject *services)
{
    if (!services)
        return;
    QJsonObject server = services->value(QLatin1String("opcuaServer")).toObject();
    QJsonArray users = server.value(QLatin1String("users")).toArray();
    bool changed = false;
    for (int i = 0; i < users.size(); ++i) {
        QJsonObject user = users.at(i).toObject();
        const QJsonValue password = user.value(QLatin1String("password"));
        if (!users.at(i).isObject() || !password.isString() || password.toString().isEmpty())
            continue;
        user.insert(QLatin1String("passwordHash"), hmiMakeSecretHash(password.toString()));
        user.remove(QLatin1String("password"));
        users[i] = user;
        changed = true;
    }
    if (!changed)
        return;
    server.insert(QLatin1String("users"), users);
    services->insert(QLatin1String("opcuaServer"), server);
}
