#pragma once

#include <QSettings>

// The simulator's user settings: one store for every part of the program,
// organisation "Quorvantis", application "VIRUvu", in the platform's native format.
class SimulatorSettings : public QSettings
{
public:
    // Keys that the stored files once read from the application's default settings.
    static constexpr char kStoredFileRecordKey[] = "Simulator/storedFileRecordKey";
    static constexpr char kFileScramblerKey[] = "Simulator/fileScramblerKey";

    SimulatorSettings();

    // Copies those keys from the application's default settings where this store
    // has no value for them yet; the old store is left as it is.
    static void adoptLegacyValues();
};
