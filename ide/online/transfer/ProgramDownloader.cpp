#include "ProgramDownloader.h"

#include <frames/Framebase.h>
#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>

namespace {
bool passes(int rc)
{
    return rc == 0 || rc == PLCConnect::FileNotModified || rc == PLCConnect::FileEmpty;
}
} // namespace

ProgramDownloader::ProgramDownloader(PLCConnect *link, PLC_Project *plc, QVector<TransferStep> steps, QObject *parent)
    : ProgramTransfer(link, plc, std::move(steps), parent)
{
}

bool ProgramDownloader::sent(int rc)
{
    if (rc == 0 || rc == PLCConnect::FileNotModified) {
        addCurrent();
        return true;
    }
    return rc == PLCConnect::FileEmpty;
}

bool ProgramDownloader::runStep(const TransferStep &step, bool &success)
{
    switch (step.kind) {
    case TransferStep::StopPlc:
        if (!passes(transfer(step, [this] { return linkResultCode(plc()->runControl(PlcStop, link())); }))) {
            success = false;
            return false;
        }
        return true;
    case TransferStep::Archive:
        if (!sent(transfer(step, [this] { return plc()->downloadAppCode(link()); }))) {
            success = false;
            return false;
        }
        return true;
    case TransferStep::Program:
        if (!sent(transfer(step, [this] { return plc()->downloadProgCfg(); }))) {
            success = false;
            return false;
        }
        if (aborted())
            return true;
        if (!sent(transfer(step, [this] { return plc()->downloadApp(link()); }))) {
            success = false;
            addCurrent();
            return false;
        }
        return true;
    case TransferStep::Frame: {
        const int rc = transfer(step, [&step] { return step.frame->downloadToDevice(); });
        if (rc != PLCConnect::FileEmpty)
            addCurrent();
        // A refused configuration is a failed download: the PLC must not be offered a start.
        if (!passes(rc))
            success = false;
        return true;
    }
    }
    return true;
}

bool ProgramDownloader::completeWalk(bool success)
{
    return plc()->notifyDownloadComplete(link()) == 0 && success;
}
