#pragma once

#include <QString>
#include <QStringList>

class QThreadPool;

// Attached workbooks, documents and PDF files are indexed with vectors in the
// background as soon as they are attached, each file version once per process.
namespace AttachDocPrewarm {

constexpr qint64 kMaxPrewarmBytes = 67108864;

// One thread, never expiring: the pre-warm and the send gate index one file at a time.
QThreadPool &pool();
// Only the "file:" references given; returns the number of tasks queued.
int schedule(const QStringList &references);

} // namespace AttachDocPrewarm
