#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

// A test or benchmark never waits for a person: a modal dialog that stays open for `limitMs` is reported
// with its title and text and closed, so the run goes on and says why instead of hanging.
class UnansweredDialogWatch
{
public:
    explicit UnansweredDialogWatch(int limitMs, std::function<void(const QString &)> report)
        : m_limitMs(limitMs)
        , m_report(std::move(report))
    {
        m_timer.setInterval(qMin(1000, qMax(50, limitMs / 8)));
        QObject::connect(&m_timer, &QTimer::timeout, [this] { check(); });
        m_timer.start();
    }

private:
    void check()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != m_seen) {
            m_seen = modal;
            m_since.start();
            return;
        }
        if (!modal || m_since.elapsed() < m_limitMs)
            return;
        QString text = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            text += QStringLiteral(": ") + box->text();
        m_report(text);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        m_seen = nullptr;
    }

    int m_limitMs;
    std::function<void(const QString &)> m_report;
    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
};
