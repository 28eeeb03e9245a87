#include "HmiPackDownloader.h"

#include <frames/Framebase.h>
#include <online/link/PLCConnect.h>

int sendHmiPack(Framebase *frame, PLCConnect *link)
{
    int rc = PLCConnect::FileEmpty;
    if (!frame || !QMetaObject::invokeMethod(frame, "downloadPack", Qt::DirectConnection, Q_RETURN_ARG(int, rc),
                                             Q_ARG(PLCConnect *, link)))
        return PLCConnect::FileEmpty;
    return rc;
}

HmiPackDownloader::HmiPackDownloader(PLCConnect *link, QVector<TransferStep> steps, QObject *parent)
    : ProgramTransfer(link, nullptr, std::move(steps), parent)
{
    qRegisterMetaType<PLCConnect *>("PLCConnect*");
}

bool HmiPackDownloader::runStep(const TransferStep &step, bool &success)
{
    const int rc = transfer(step, [this, &step] { return sendHmiPack(step.frame, link()); });
    if (rc == PLCConnect::FileEmpty)
        return true;
    addCurrent();
    if (rc != 0 && rc != PLCConnect::FileNotModified) {
        success = false;
        return false;
    }
    return true;
}

void HmiPackDownloader::releaseLink()
{
    PLCConnect *used = link();
    if (!used)
        return;
    used->close();
    ProgramTransfer::releaseLink();
    clearLink();
    used->deleteLater();
}
