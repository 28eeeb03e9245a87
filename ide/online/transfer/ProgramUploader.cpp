#include "ProgramUploader.h"

#include <frames/Framebase.h>
#include <project/PLC_Project.h>

ProgramUploader::ProgramUploader(PLCConnect *link, PLC_Project *plc, QVector<TransferStep> steps, QObject *parent)
    : ProgramTransfer(link, plc, std::move(steps), parent)
{
}

bool ProgramUploader::runStep(const TransferStep &step, bool &success)
{
    if (step.kind == TransferStep::Program) {
        if (transfer(step, [this] { return plc()->uploadProgCfg(); }) != 0) {
            success = false;
            return false;
        }
        addCurrent();
        if (aborted())
            return true;
        if (transfer(step, [this] { return plc()->uploadAppCode(); }) != 0)
            success = false;
        addCurrent();
    } else if (step.kind == TransferStep::Frame) {
        transfer(step, [&step] { return step.frame->uploadFromDevice(); });
        addCurrent();
    }
    return true;
}
