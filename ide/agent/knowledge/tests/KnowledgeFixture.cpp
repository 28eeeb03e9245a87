/*
 * Prepares what the knowledge tests share: python3 scripts write the sample documents and two tiny
 * models into one temporary folder, while the user's data goes to a folder owned by the test
 * object. SetUpTestSuite() has to run before fixture(), modelFolder() or tinyEngine(), as they
 * build on `box`. SetUp() steers the application's data path into the test's own folder, which is
 * where databasePath() and sqlite() look for the attachment index.
 */
#include "KnowledgeFixture.h"

#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/knowledge/eds_index/EipEdsIndexService.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

QTemporaryDir *KnowledgeTest::box = nullptr;

// Gives the script two minutes. A python3 that cannot be started also returns false, and `error`
// may then be empty because nothing reached standard error.
bool runPython(const QString &script, const QStringList &arguments, QString *error)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError());
        return false;
    }
    return true;
}

void KnowledgeTest::SetUpTestSuite()
{
    // GoogleTest calls this once for each suite built on the fixture; the suites after the first
    // reuse the folder.
    if (box)
        return;
    // Shared by every suite of the program and read by the tiny engine until the end: removed when the program ends.
    static QTemporaryDir folder;
    box = &folder;
    QString error;
    ASSERT_TRUE(runPython(QStringLiteral(QUORVANTIS_ATTACHMENT_FIXTURES), {box->path()}, &error))
        << error.toStdString();
    for (int hidden : {384, 100})
        ASSERT_TRUE(runPython(QStringLiteral(QUORVANTIS_TINY_MODEL_SCRIPT),
                              {modelFolder(hidden), QString::number(hidden)}, &error))
            << error.toStdString();
}

void KnowledgeTest::TearDownTestSuite() {}

void KnowledgeTest::SetUp()
{
    // Qt joins this variable with the organization and application names, so the three settings
    // together give the path that databasePath() spells out.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisTests"));
    QCoreApplication::setApplicationName(QStringLiteral("knowledge"));
}

void KnowledgeTest::TearDown()
{
    // A tool executor asks for an index pass of the EDS library; one still waiting would make its
    // index again in the folder this test removes.
    EXPECT_TRUE(EipEdsIndexService::waitForPasses(60000));
    AttachDocIndexUtil::useEmbeddingEngine(nullptr);
}

QString KnowledgeTest::modelFolder(int hidden)
{
    return box->filePath(QStringLiteral("model-%1").arg(hidden));
}

EmbeddingEngine &KnowledgeTest::tinyEngine()
{
    // Made at the first call, after the static folder, and therefore destroyed before that folder
    // is removed.
    static EmbeddingEngine engine(modelFolder());
    return engine;
}

QString KnowledgeTest::fixture(const char *name)
{
    return box->filePath(QLatin1String(name));
}

QString KnowledgeTest::databasePath() const
{
    return data.path() + QStringLiteral("/QuorvantisTests/knowledge/attach_index/attach_index.db");
}

QString KnowledgeTest::sqlite(const QString &statement) const
{
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {databasePath(), statement});
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString KnowledgeTest::writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}

QJsonObject KnowledgeTest::attachedFiles(const QStringList &paths)
{
    QJsonArray files;
    for (const QString &path : paths)
        files.append(QJsonObject{{QStringLiteral("path"), QStringLiteral("file:") + path},
                                 {QStringLiteral("local_path"), path}});
    return QJsonObject{{QStringLiteral("attached_files"), files}};
}
