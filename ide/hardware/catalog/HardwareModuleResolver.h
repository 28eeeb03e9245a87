#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The outcome of turning one slot entry of a hardware proposal into a catalogue module.
struct ModuleResolution
{
    bool ok = false;
    QString module;
    QString error;   // "no_matching_module" or "invalid_require"
    QString message;
    QJsonArray candidates;
};

struct ModuleCandidate
{
    QString name;
    int count = 0; // the module's capacity for the kind
};

struct ModuleChoice
{
    QList<ModuleCandidate> chosen; // a module may be chosen more than once
    int capacity = 0;
    int uncovered = 0;
};

// Finds the module a slot entry asks for by exact name, by a reference text
// or by a requirement of points; free of state.
class HardwareModuleResolver
{
public:
    static ModuleResolution resolve(const QJsonArray &moduleRecords, const QJsonObject &slotEntry);
    // Reads the family's catalogue once; an unreadable one is an empty list.
    static ModuleResolution resolve(const QString &family, const QJsonObject &slotEntry);

private:
    static ModuleResolution resolveByModule(const QJsonArray &records, const QJsonObject &entry);
    static ModuleResolution resolveByModuleRef(const QJsonArray &records, const QJsonObject &entry);
    static ModuleResolution resolveByRequire(const QJsonArray &records, const QJsonObject &entry);
};

// Extension modules that serve a kind, fewest channels first, then by name.
QList<ModuleCandidate> ioKindCandidates(const QJsonArray &moduleRecords, const QString &ioKind);
// Smallest module covering what is left, else the largest again and again, at most limit modules.
ModuleChoice chooseModulesForPoints(const QList<ModuleCandidate> &candidates, int points, int limit);
