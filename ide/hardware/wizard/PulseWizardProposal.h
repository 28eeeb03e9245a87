#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class menubase;

// How the pulse wizard reads the axes and counters of a hardware proposal.

enum class PulseKindGroup { Axes, Counters };

// The kind of a requirement entry: "require"'s io_kind, else the entry's own; trimmed, lower-cased.
QString requirementIoKind(const QJsonObject &entry, bool *fromRequire = nullptr);
bool isPulseKindOf(const QString &kind, PulseKindGroup group);

QJsonArray channelEntries(const QJsonObject &proposal, PulseKindGroup group);
int requestedChannelCount(const QJsonObject &proposal, PulseKindGroup group);

// What a channel entry says about one signal role.
struct PortIntent
{
    bool given = false;
    bool automatic = false;
    QString port;
};

PortIntent readPortIntent(const QJsonObject &entry, const QString &role);

// One role of one channel, resolved by the port passes.
struct RolePortRequest
{
    const menubase *menu = nullptr;
    QString role;
    bool given = false;
    bool automatic = false;
    QString port;
    bool isPulseOutput = false;

    bool inPass(int pass) const;
};

// Why a port wish or a wire mode was refused.
struct PulsePortError
{
    QString code;
    QString field;
    QString value;
    QStringList allowed;
    QString message;
};

// The optional axis roles in the order the pages, the checks and the result use them.
const QStringList &optionalAxisRoles();
const QStringList &wireModes();
// The counter inputs a wire mode uses, without the trigger.
QStringList counterInputRoles(const QString &wireMode);

void collectAxisRoleRequests(const menubase *pulseMenu, const QJsonObject &entry, QList<RolePortRequest> *requests);
bool validateCounterRequest(const menubase *counterMenu, const QJsonObject &entry, QList<RolePortRequest> *requests,
                            QString *error = nullptr, PulsePortError *detail = nullptr);

// The proposal without its pulse requirements, their bound user variables and the role bindings;
// the caller adds the "pulse_wizard" section.
QJsonObject stripPulseRequirements(const QJsonObject &proposal);
