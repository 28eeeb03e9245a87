#pragma once

#include "ChannelAddresses.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

class Hardwareconfig;
class menubase;

// The pin role keys and pin addresses that pulse outputs and counters take,
// kept out of every ordinary channel mapping.
struct PulseReservations
{
    QSet<QString> roleKeys;
    AddressSet addresses;
    bool isEmpty() const { return roleKeys.isEmpty() && addresses.isEmpty(); }
};

QString axisKey(const QString &axisText, int channel);
bool pulseMarkOf(const QJsonObject &object, QString *role, QString *axis);
void addPulseRoleKeys(QSet<QString> *roleKeys, const QString &axisText, int channel, const QString &role);
bool isPulseMarkReserved(const QJsonValue &value, const PulseReservations &reservations);
bool isPulseRefType(const QString &type);
bool isPulseReserved(const QJsonObject &object, const PulseReservations &reservations);
QJsonObject filterRequirementVarNames(const QJsonObject &requirement, const PulseReservations &reservations);
QJsonArray filterPulseRequirements(const QJsonArray &entries, const PulseReservations &reservations);
QJsonArray dropPulseReserved(const QJsonArray &objects, const PulseReservations &reservations);

// What the document's pulse wizard and the requirements' pulse blocks claim.
void pulseRoleKeys(const QJsonObject &arguments, QSet<QString> *roleKeys);
void blockPinAddresses(const QJsonValue &block, AddressSet *set);
AddressSet requirementPinAddresses(const QJsonObject &arguments);
AddressSet wizardPinAddresses(const QJsonObject &wizard);
AddressSet reservedPulseAddresses(const QJsonObject &arguments);
PulseReservations pulseReservations(const QJsonObject &arguments);
// The document without the requirement names, variables and bindings that pulse functions claim.
QJsonObject stripPulseReserved(const QJsonObject &document);

// Pulse parameter pages ("Pulse_config", "pulsecount_config") of the CPU.
int hscOperatingPhase(const menubase *page, const QString &wireMode);
bool setPulseParamValue(menubase *page, int channelIndex, const QString &name, int value);
void addPinPortLabel(const QJsonObject &pin, AddressSet *set);
int pinPortValue(const QJsonObject &pin, bool ignoreEnabled);

// Confirm mode: writes the accepted outputs and counters of a pulse wizard block into the CPU's pages.
bool applyAcceptedPulseWizard(Hardwareconfig *frame, const QJsonObject &wizard, QString *error);
void applyAxisPins(menubase *page, int axisIndex, const QJsonObject &entry);
void applyCounterWireMode(menubase *page, int counterIndex, const QJsonObject &entry);
// The AXIS_REF and HSC_REF variables of the accepted outputs and counters.
QJsonArray pulseReferenceVariables(const Hardwareconfig *frame, const QJsonObject &wizard);
