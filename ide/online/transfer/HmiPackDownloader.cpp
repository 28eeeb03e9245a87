/*
 * Sends a prepared HMI pack over a link of its own and turns the result code into a failure text
 * for the dialog. The base class drives the steps and calls runStep, which wraps sendHmiPack in
 * transfer(); releaseLink then disposes of the link.
 */
#include "HmiPackDownloader.h"

#include <frames/Framebase.h>
#include <frames/commands/HmiFrameCommands.h>
#include <online/link/PLCConnect.h>

int sendHmiPack(Framebase *frame, PLCConnect *link)
{
    // A missing frame and a command that returns no value both become FileEmpty, which runStep
    // treats as a failure.
    if (!frame)
        return PLCConnect::FileEmpty;
    return IdeCommands::hmiDownloadPack(frame, link).value_or(PLCConnect::FileEmpty);
}

HmiPackDownloader::HmiPackDownloader(PLCConnect *link, QVector<TransferStep> steps, QObject *parent)
    : ProgramTransfer(link, nullptr, std::move(steps), parent)
{
    // Qt must know the pointer type by this name to pass it through queued signals.
    qRegisterMetaType<PLCConnect *>("PLCConnect*");
}

bool HmiPackDownloader::runStep(const TransferStep &step, bool &success)
{
    const int rc = transfer(step, [this, &step] { return sendHmiPack(step.frame, link()); });
    // The pack is the download's only step: nothing to send is a failure, never a finished download.
    if (rc == PLCConnect::FileEmpty) {
        setFailureMessage(tr("No HMI pack was prepared: nothing was sent."));
        success = false;
        return false;
    }
    addCurrent();
    // An unmodified file counts as success. For other codes the runtime's refusal is preferred
    // over the link's own failure reason; if both are empty, no text is set.
    if (rc != 0 && rc != PLCConnect::FileNotModified) {
        const QString refusal = link()->lastRefusalReason();
        if (!refusal.isEmpty())
            setFailureMessage(tr("The HMI runtime refused the pack: %1").arg(refusal));
        else if (!link()->lastFailureReason().isEmpty())
            setFailureMessage(link()->lastFailureReason());
        success = false;
        return false;
    }
    return true;
}

void HmiPackDownloader::releaseLink()
{
    // Kept in a local because the link is still needed after clearLink(). Deletion is deferred and
    // comes last, once this object has let go of it.
    PLCConnect *used = link();
    if (!used)
        return;
    used->close();
    ProgramTransfer::releaseLink();
    clearLink();
    used->deleteLater();
}
