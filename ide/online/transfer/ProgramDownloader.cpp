#include "ProgramDownloader.h"

#include "TransferTree.h"

#include <frames/Framebase.h>
#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QTreeWidgetItem>

namespace {
bool passes(int rc)
{
    return rc == 0 || rc == PLCConnect::FileNotModified || rc == PLCConnect::FileEmpty;
}
} // namespace

ProgramDownloader::ProgramDownloader(QObject *link, QTreeWidgetItem *plcRow, QObject *parent)
    : QObject(parent)
    , m_link(qobject_cast<PLCConnect *>(link))
    , m_plcRow(plcRow)
{
    qRegisterMetaType<PLC_Project *>("PLC_Project*");
    qRegisterMetaType<QTreeWidgetItem *>("QTreeWidgetItem*");
    if (plcRow)
        m_plc = plcRow->data(0, TransferTree::ObjectRole).value<PLC_Project *>();
    if (!m_plc || !m_link) {
        emit downloadFinished(m_plc, false, tr("Invalid PLC or connection."));
        return;
    }
    m_plcName = m_plc->name;
    connect(m_link, &PLCConnect::sigProgress, this, [this](int size) {
        m_current = size;
        emit downloadProgress(m_plcRow, m_total + m_current);
    });
    connect(this, &ProgramDownloader::requestAbort, this, &ProgramDownloader::abortDownload, Qt::QueuedConnection);
}

void ProgramDownloader::abortDownload()
{
    m_abort = true;
}

void ProgramDownloader::addCurrent()
{
    m_total += m_current;
    emit downloadProgress(m_plcRow, m_total);
}

void ProgramDownloader::finish(bool success, const QString &message)
{
    if (m_link && QCoreApplication::instance())
        m_link->moveSocketsToThread(QCoreApplication::instance()->thread());
    emit downloadFinished(m_plc, success, message);
}

void ProgramDownloader::startDownload()
{
    if (m_abort) {
        finish(true, QString());
        return;
    }
    if (!m_link || !m_plc) {
        finish(false, tr("PLC connection is null."));
        return;
    }
    if (m_link->thread() != QThread::currentThread()) {
        qWarning() << m_plcName << "connect is not in the current thread!";
        finish(false, QStringLiteral("Thread mismatch."));
        return;
    }
    if (!m_link->connectDevice()) {
        finish(false, tr("Socket not connected."));
        return;
    }
    emit downloadProgress(m_plcRow, 0);
    m_total = 0;
    m_current = 0;
    bool success = true;
    // After an abort the rows may be gone with their dialog: the flag comes first.
    for (int i = 0; !m_abort && i < m_plcRow->childCount(); ++i) {
        QTreeWidgetItem *row = m_plcRow->child(i);
        if (!TransferTree::isChecked(row))
            continue;
        const QString key = row->data(0, TransferTree::KeyRole).toString();
        if (key.contains(QLatin1String("Stop PLC"))) {
            const RunControlResult stopped = m_plc->runControl(PlcStop, m_link);
            emit messageSignal(row, linkResultCode(stopped));
            if (stopped != RunControlResult::Ok) {
                success = false;
                break;
            }
            continue;
        }
        if (key.contains(QLatin1String("Project_ZIP"))) {
            m_current = 0;
            const int rc = m_plc->downloadAppCode(m_link);
            emit messageSignal(row, rc);
            if (rc == 0 || rc == PLCConnect::FileNotModified) {
                addCurrent();
            } else if (rc != PLCConnect::FileEmpty) {
                success = false;
                break;
            }
        } else if (key.contains(QLatin1String("Program"))) {
            m_current = 0;
            int rc = m_plc->downloadProgCfg();
            emit messageSignal(row, rc);
            if (rc == 0 || rc == PLCConnect::FileNotModified) {
                addCurrent();
            } else if (rc != PLCConnect::FileEmpty) {
                success = false;
                break;
            }
            if (m_abort) {
                finish(success, QString());
                return;
            }
            m_current = 0;
            rc = m_plc->downloadApp(m_link);
            emit messageSignal(row, rc);
            if (rc == 0 || rc == PLCConnect::FileNotModified) {
                addCurrent();
            } else if (rc != PLCConnect::FileEmpty) {
                success = false;
                addCurrent();
                break;
            }
            continue;
        } else {
            auto *frame = row->data(1, TransferTree::ObjectRole).value<Framebase *>();
            if (!frame)
                continue;
            m_current = 0;
            const int rc = frame->downloadToDevice();
            emit messageSignal(row, rc);
            if (rc != PLCConnect::FileEmpty)
                addCurrent();
            // A refused configuration is a failed download: the PLC must not be offered a start.
            if (!passes(rc))
                success = false;
        }
        if (m_abort) {
            finish(success, QString());
            return;
        }
    }
    if (m_abort) {
        finish(success, QString());
        return;
    }
    if (m_plc->notifyDownloadComplete(m_link) != 0)
        success = false;
    finish(success, QString());
}
