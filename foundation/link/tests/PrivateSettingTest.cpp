#include <foundation/files/tests/AttributeWatch.h>
#include <foundation/link/PlcFileInfo.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <sys/stat.h>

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
    AttributeWatch watch(box.path());
    ASSERT_TRUE(watch.isWatching());

    EXPECT_EQ(writePrivateSetting(path, QStringLiteral("transfer/key"), QStringLiteral("secret")), QString());

    const QStringList changed = watch.changedNames();
    ::umask(previous);
    EXPECT_FALSE(changed.contains(QStringLiteral("private.ini"))) << changed.join(QStringLiteral(", ")).toStdString();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readPrivateSetting(path, QStringLiteral("transfer/key")), QStringLiteral("secret"));
}
