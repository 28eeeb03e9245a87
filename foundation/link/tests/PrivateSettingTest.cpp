#include <foundation/files/tests/AttributeWatch.h>
#include <foundation/link/PlcFileInfo.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <fcntl.h>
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

namespace {

QString writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return file.errorString();
    file.close();
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ? QString()
                                                                                         : QStringLiteral("chmod");
}

// The value QSettings' own reader gives on a path it has never seen, so that no copy it kept can answer.
QString freshSettingsValue(const QString &path, const QString &name, bool *readable)
{
    const QSettings settings(path, QSettings::IniFormat);
    *readable = settings.status() == QSettings::NoError;
    return settings.value(name).toString();
}

} // namespace

// Another program may rewrite a private file at once with a value of the same length (a key file replaced by a
// damaged one, a new unlock hash): the value read is the one on disk, never a copy kept from the read before, even
// when size and modification time are the same to the nanosecond.
TEST(PrivateSetting, AFileRewrittenInTheSameInstantWithTheSameSizeIsReadAgain)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString path = box.filePath(QStringLiteral("private.ini"));
    const QString name = QStringLiteral("cipher/key");
    const QString before = QString(64, QLatin1Char('a'));
    ASSERT_EQ(writePrivateSetting(path, name, before), QString());
    ASSERT_EQ(readPrivateSetting(path, name), before);
    struct stat first;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &first), 0);

    const QString after = QString(64, QLatin1Char('z'));
    ASSERT_EQ(writeText(path, "[cipher]\nkey=" + after.toLatin1() + "\n"), QString());
    const struct timespec times[2] = {first.st_atim, first.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    struct stat second;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &second), 0);
    ASSERT_EQ(second.st_size, first.st_size);

    QString problem;
    EXPECT_EQ(readPrivateSetting(path, name, &problem), after);
    EXPECT_EQ(problem, QString());
}

// The value read from the file's own bytes is the value QSettings reads from the same file, over generated files:
// sections and keys repeated, in and out of a section, comments, blank and broken lines, CR LF ends, values plain,
// quoted, escaped, with commas, spaces, semicolons and bytes past ASCII.
TEST(PrivateSetting, EachValueReadsAsQSettingsReadsIt)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    // The forms this program writes, and each form only QSettings' own reader reads as it does.
    const QList<QByteArray> plainSections = {"cipher", "transfer", "other"};
    const QList<QByteArray> oddSections = {"General", "ciph er", "%63ipher", "", "cipher] x", "broken"};
    const QList<QByteArray> plainKeys = {"key", "port", "unlockHash", "Key", " key ", "k_2"};
    const QList<QByteArray> oddKeys = {"k%65y", "key\\x", "", "# a note", "ke y"};
    const QList<QByteArray> plainValues = {"", "5000", "0123456789abcdef", "sha256$00ff$abcd", " padded ", "x=y"};
    const QList<QByteArray> oddValues = {"\"5000\"", "a,b", "\"a,b\"", "a;comment", "@@at", "@ByteArray(x)",
                                         "back\\\\slash", "tab\\there", "caf\xc3\xa9", "\"open", "a\"b\"c"};
    const QList<QByteArray> names = {"cipher/key", "transfer/port", "transfer/unlockHash", "key", "General/key"};
    quint32 seed = 20270102;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    auto pick = [&next](const QList<QByteArray> &plain, const QList<QByteArray> &odd) {
        return next(12) ? plain.at(next(plain.size())) : odd.at(next(odd.size()));
    };
    for (int round = 0; round < 400; ++round) {
        QByteArray text = next(12) ? "[" + plainSections.at(next(plainSections.size())) + "]\n" : QByteArray();
        const int lines = 1 + next(6);
        for (int i = 0; i < lines; ++i) {
            switch (next(6)) {
            case 0: text += "[" + pick(plainSections, oddSections) + (next(12) ? "]" : ""); break;
            case 1: text += next(12) ? "; a comment" : ""; break;
            default: text += pick(plainKeys, oddKeys) + (next(12) ? "=" : "") + pick(plainValues, oddValues); break;
            }
            text += next(4) ? "\n" : "\r\n";
        }
        const QString path = box.filePath(QStringLiteral("case-%1.ini").arg(round));
        ASSERT_EQ(writeText(path, text), QString());
        for (const QByteArray &name : names) {
            SCOPED_TRACE(QString::fromLatin1(name + " in:\n" + text).toStdString());
            // Each reader gets a copy of its own: QSettings tells a format error only when it first parses a path.
            const QString stem = QStringLiteral("case-%1-%2").arg(round).arg(QString::fromLatin1(name).replace('/', '-'));
            const QString oracleCopy = box.filePath(stem + QStringLiteral("-oracle.ini"));
            const QString readCopy = box.filePath(stem + QStringLiteral("-read.ini"));
            ASSERT_TRUE(QFile::copy(path, oracleCopy) && QFile::copy(path, readCopy));
            bool readable = false;
            const QString expected = freshSettingsValue(oracleCopy, QString::fromLatin1(name), &readable);
            QString problem;
            const QString read = readPrivateSetting(readCopy, QString::fromLatin1(name), &problem);
            EXPECT_EQ(problem.isEmpty(), readable) << problem.toStdString();
            if (readable) {
                EXPECT_EQ(read, expected);
            }
        }
    }
}
