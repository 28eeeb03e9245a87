#include "HmiBackgroundReview.h"

namespace {

// How long the requests pause before a review begins: a key held down or typed edits start one review, after them.
constexpr int kSettlingMs = 200;

} // namespace

HmiBackgroundReview::HmiBackgroundReview(std::function<QFuture<QStringList>()> start, QObject *parent)
    : QObject(parent), m_start(std::move(start))
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &HmiBackgroundReview::ended);
    m_settling.setSingleShot(true);
    m_settling.setInterval(kSettlingMs);
    // Started only while no review runs: a request during one asks for the review after it instead.
    connect(&m_settling, &QTimer::timeout, this, &HmiBackgroundReview::begin);
}

void HmiBackgroundReview::request()
{
    if (m_running)
        m_again = true;
    else
        m_settling.start();
}

void HmiBackgroundReview::begin()
{
    m_again = false;
    m_running = true;
    m_watcher.setFuture(m_start());
}

void HmiBackgroundReview::ended()
{
    // A review waited for or dropped has no findings to hand on, nor has an earlier one's late word.
    if (!m_running || !m_watcher.future().isFinished())
        return;
    m_running = false;
    if (m_again) {
        begin();
        return;
    }
    emit findingsReady(m_watcher.result());
}

QStringList HmiBackgroundReview::waitForFindings()
{
    if (!pending())
        return {};
    if (m_settling.isActive()) {
        m_settling.stop();
        begin();
    }
    m_watcher.waitForFinished();
    // Asked for again while it ran: the findings asked for are those of the review that follows.
    if (m_again) {
        begin();
        m_watcher.waitForFinished();
    }
    m_running = false;
    m_again = false;
    return m_watcher.result();
}

void HmiBackgroundReview::drop()
{
    m_settling.stop();
    m_running = false;
    m_again = false;
}
