/*
 * Queues background indexing for the local files behind attachment references. schedule() passes
 * over what is missing, too large or of another kind, claims the document's key and hands the path
 * to a task on the shared one-thread pool.
 */
#include "AttachDocPrewarm.h"

#include "ExternalAttachmentText.h"
#include <agent/attachments/refs/AttachmentRefs.h>

#include <agent/knowledge/AttachDocIndexUtil.h>

#include <QMutex>
#include <QRunnable>
#include <QSet>
#include <QThreadPool>

namespace AttachDocPrewarm {

namespace {

class PrewarmTask : public QRunnable
{
public:
    explicit PrewarmTask(const QString &path) : m_path(path) { setAutoDelete(true); }
    void run() override
    {
        // Checked again, as the file may have gone while the task was queued.
        const QFileInfo file(m_path);
        if (file.exists() && file.isFile())
            AttachDocIndexUtil::ensureIndexed(file, true);
    }

private:
    QString m_path;
};

bool claimKey(const QString &key)
{
    // Keys are never removed, so a version whose indexing failed is not queued here again.
    static QMutex mutex;
    static QSet<QString> scheduled;
    QMutexLocker locker(&mutex);
    if (scheduled.contains(key))
        return false;
    scheduled.insert(key);
    return true;
}

} // namespace

QThreadPool &pool()
{
    // Never deleted, so no pool destructor waits for a running task at exit.
    static QThreadPool *shared = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *shared;
}

int schedule(const QStringList &references)
{
    int queued = 0;
    for (const QString &reference : references) {
        const QString path = localPathOfFileRef(reference);
        if (path.isEmpty())
            continue;
        const QFileInfo file(path);
        if (!file.exists() || !file.isFile() || file.size() > kMaxPrewarmBytes)
            continue;
        const int kind = ExternalAttachmentText::detectKind(file);
        if (kind != ExternalAttachmentText::Xlsx && kind != ExternalAttachmentText::Docx
            && kind != ExternalAttachmentText::Pdf)
            continue;
        const QString key = AttachDocIndexUtil::docKey(file);
        // Claimed last, so that a file refused by an earlier check does not use up its key.
        if (key.isEmpty() || !claimKey(key))
            continue;
        pool().start(new PrewarmTask(file.absoluteFilePath()), 0);
        ++queued;
    }
    return queued;
}

} // namespace AttachDocPrewarm
