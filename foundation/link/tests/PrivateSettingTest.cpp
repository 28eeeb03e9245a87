#include <foundation/link/PlcFileInfo.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

// A private settings file is the owner's alone from the moment it has its
// name, also under a umask that lets others read: its mode is never changed
// once it stands in the folder, since a change after the creation leaves a
// moment in which others may open it.
TEST(PrivateSetting, TheFileIsNeverOpenToOthers)
{
    const mode_t previous = ::umask(022);
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString path = box.filePath(QStringLiteral("private.ini"));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(box.path()).constData(), IN_ATTRIB), 0);

    EXPECT_EQ(writePrivateSetting(path, QStringLiteral("transfer/key"), QStringLiteral("secret")), QString());

    QStringList changed;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len > 0)
                changed << QString::fromLocal8Bit(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    ::umask(previous);
    EXPECT_FALSE(changed.contains(QStringLiteral("private.ini"))) << changed.join(QStringLiteral(", ")).toStdString();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readPrivateSetting(path, QStringLiteral("transfer/key")), QStringLiteral("secret"));
}
