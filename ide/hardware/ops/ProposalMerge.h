#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class Hardwareconfig;

namespace HardwareConfigOps {

// Working data of the proposal merge, owned by the review dialog: the frame is
// read once per dialog, the planned modules' channels only when the slots change.
struct MergeCache
{
    bool valid = false;
    QJsonArray channelRows;
    QJsonArray installedSlots;
    QStringList usedAddressKeys;
    QString slotsText;
    QJsonArray proposedChannels;
};

// Recomputes which channel each variable row gets for the given slot list; never changes the frame.
QJsonObject mergeProposal(Hardwareconfig *frame, const QJsonArray &slotList, const QJsonArray &variableRows,
                          const QJsonObject &document, const QJsonArray &previousMappings, MergeCache *cache);
bool rowAcceptsKind(const QJsonObject &row, const QString &kind, const QString &family);
QJsonArray usedIoAddresses(const Hardwareconfig *frame, const QJsonObject &pulseWizard);
QJsonArray pulseWizardAddresses(const Hardwareconfig *frame, const QJsonObject &pulseWizard);
QString kindNameKey(const QString &first, const QString &second);

} // namespace HardwareConfigOps

// Fills a cache that is not yet valid from the frame and the document.
void fillProposalSnapshot(const Hardwareconfig *frame, const QJsonObject &document, HardwareConfigOps::MergeCache *cache);
