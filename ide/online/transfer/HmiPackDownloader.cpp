#include "HmiPackDownloader.h"

#include "TransferTree.h"

#include <frames/Framebase.h>
#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QThread>
#include <QTreeWidgetItem>

int sendHmiPack(Framebase *frame, PLCConnect *link)
{
    int rc = PLCConnect::FileEmpty;
    if (!frame || !QMetaObject::invokeMethod(frame, "downloadPack", Qt::DirectConnection, Q_RETURN_ARG(int, rc),
                                             Q_ARG(PLCConnect *, link)))
        return PLCConnect::FileEmpty;
    return rc;
}

HmiPackDownloader::HmiPackDownloader(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<PLC_Project *>("PLC_Project*");
    qRegisterMetaType<QTreeWidgetItem *>("QTreeWidgetItem*");
    qRegisterMetaType<PLCConnect *>("PLCConnect*");
}

void HmiPackDownloader::onLinkProgress(int size)
{
    m_current = size;
    emit downloadProgress(row, m_total + m_current);
}

void HmiPackDownloader::abortDownload()
{
    m_abort = true;
}

void HmiPackDownloader::finish(bool success, const QString &message)
{
    if (PLCConnect *used = link) {
        link = nullptr;
        used->close();
        if (QCoreApplication::instance())
            used->moveSocketsToThread(QCoreApplication::instance()->thread());
        used->deleteLater();
    }
    emit downloadFinished(nullptr, success, message);
}

void HmiPackDownloader::startDownload()
{
    if (m_abort) {
        finish(true, QString());
        return;
    }
    if (!link || !hmiFrame || !row) {
        finish(false, tr("Invalid HMI download context."));
        return;
    }
    if (link->thread() != QThread::currentThread()) {
        finish(false, QStringLiteral("Thread mismatch."));
        return;
    }
    if (!link->connectDevice()) {
        finish(false, tr("Socket not connected."));
        return;
    }
    emit downloadProgress(row, 0);
    m_total = 0;
    m_current = 0;
    bool success = true;
    for (int i = 0; i < row->childCount(); ++i) {
        if (m_abort)
            break;
        QTreeWidgetItem *child = row->child(i);
        if (!TransferTree::isChecked(child))
            continue;
        m_current = 0;
        const int rc = sendHmiPack(hmiFrame, link);
        emit messageSignal(child, rc);
        if (rc == PLCConnect::FileEmpty)
            continue;
        m_total += m_current;
        emit downloadProgress(row, m_total);
        if (rc != 0 && rc != PLCConnect::FileNotModified) {
            success = false;
            break;
        }
    }
    finish(success, QString());
}
