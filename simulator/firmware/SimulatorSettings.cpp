#include "SimulatorSettings.h"

SimulatorSettings::SimulatorSettings()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvantis"), QStringLiteral("VIRUvu"))
{
}

void SimulatorSettings::adoptLegacyValues()
{
    const QSettings legacy;
    SimulatorSettings settings;
    for (const char *key : {kStoredFileRecordKey, kFileScramblerKey}) {
        const QString name = QLatin1String(key);
        if (!settings.contains(name) && legacy.contains(name))
            settings.setValue(name, legacy.value(name));
    }
}
