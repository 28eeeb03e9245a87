#pragma once

#include "HardwareConfigDocument.h"

class Hardwareconfig;

// The assistant's changing operations on a PLC's rack; none throws or saves the project.
namespace HardwareConfigOps {

// The assistant's Write on a PLC's hardware path: propose, confirm or set_channel_params.
// A confirm runs only for a document the user accepted in the review; any other
// confirm is answered as a proposal (a dry run) with "review_required".
QJsonObject write(Hardwareconfig *frame, const QJsonObject &document);
// Plans modules and binds variables without changing anything.
QJsonObject propose(Hardwareconfig *frame, const QJsonObject &document);
// Installs the accepted modules and pulse functions; callers outside write() must hold the user's acceptance.
QJsonObject confirm(Hardwareconfig *frame, const QJsonObject &document);
QJsonObject setChannelParams(Hardwareconfig *frame, const QJsonObject &document);
void refreshPulseFrames(Hardwareconfig *frame, const QJsonArray &applied);
// The user's "yes" in the review: lets write() run exactly this confirm document once.
void acceptReviewedConfirm(const QJsonObject &confirmDocument);
// Ends an acceptance that its call did not use (the call was refused before the write ran).
void withdrawReviewedConfirm(const QJsonObject &confirmDocument);

// Removes the extension module that the Delete arguments name by slot, module or both.
QJsonObject deleteModule(Hardwareconfig *frame, const QJsonObject &arguments);
// Whether one more pulse output axis (counter) frame may serve the channel; false writes the error code.
bool checkPulseAxisChannel(Hardwareconfig *frame, int channel, QString *errorCode);
bool checkCounterChannel(Hardwareconfig *frame, int channel, QString *errorCode);

} // namespace HardwareConfigOps
