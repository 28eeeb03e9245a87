/*
 * Feeds a fontconfig XML resource into the current configuration once per process.
 */
#include "HmiFontAlias.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

bool hmiInstallFontAliases()
{
    // The static keeps the first result, failure included, so the resource must be registered
    // before the first call.
    static const bool installed = [] {
        QFile file(QStringLiteral(":/hmi/fonts/fontconfig-alias.conf"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray xml = file.readAll();
        FcConfig *config = FcConfigGetCurrent();
        return config
            && FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(xml.constData()), FcTrue) == FcTrue;
    }();
    return installed;
}
