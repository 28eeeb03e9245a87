/*
 * Calls SearchAttachDoc, ViewAttachImage and ListAttachFolder through a ToolExecutor and checks
 * their limits, order and refusals. The executor's scratch object is the turn: tests put attached
 * files and folders there, the tools decide from it what may be reached, and a viewed image is
 * added to it. The tests build their files under the data folder, with sizes, times and numbers
 * chosen to lie around a limit.
 */
#include "KnowledgeFixture.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolJson.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>

namespace {

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Opening for writing creates the file or empties an old one; the time is set last so that no
// later change of size moves it. A failed ASSERT leaves just this helper, and the calling test
// goes on.
void touch(const QString &path, const QDateTime &time, qint64 size = 0)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (size > 0)
        file.resize(size);
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Growing a finished PNG adds bytes after the image, so the file has an exact size and still
// begins as an image. ReadWrite keeps those first bytes, which WriteOnly would cut. The format is
// given by name, so the path may end otherwise, as in photo.JPG.
QString pngOf(const QString &path, qint64 size = 0)
{
    QImage(4, 4, QImage::Format_RGB32).save(path, "PNG");
    if (size > 0) {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.resize(size);
    }
    return path;
}


} // namespace

class AttachTools : public KnowledgeTest
{
protected:
    // An answer that is not a JSON object is reported here with its raw text, which the parsed
    // object would no longer show.
    QJsonObject call(const QString &tool, const QJsonObject &arguments)
    {
        const QString text = executor.executeTool(tool, compactJson(arguments));
        const QJsonObject answer = parse(text);
        EXPECT_FALSE(answer.isEmpty()) << text.toStdString();
        return answer;
    }
    // A reference to the live scratch: an assignment replaces the whole turn, and what a tool adds
    // shows at once.
    QJsonObject &turn() { return executor.toolContext()->scratch; }
    void attachFolder(const QString &folder)
    {
        turn().insert(QStringLiteral("attached_folders"),
                      QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("folder:") + folder}}});
    }

    ToolExecutor executor;
};

TEST_F(AttachTools, SearchAttachDocLimitsHitsAndHintsTheReadRange)
{
    // The file exists to give a real key. The chunks are written by hand under that key, so the
    // hits come from them and not from the file's one line.
    const QString path = writeText(dataFolder() + QStringLiteral("/docs/spec.txt"), QStringLiteral("x\n"));
    const QString key = AttachDocIndexUtil::docKey(QFileInfo(path));
    QList<AttachDocChunk> chunks;
    for (int i = 0; i < 30; ++i) {
        AttachDocChunk chunk;
        chunk.unitKind = QStringLiteral("plain");
        chunk.unitLabel = QStringLiteral("1");
        chunk.chunkIndex = i;
        chunk.startLine = i == 0 ? 40 : (i == 1 ? 10 : 500 + i);
        chunk.endLine = i == 0 ? 40 : (i == 1 ? 400 : 500 + i);
        chunk.text = i < 2 ? QStringLiteral("pump pump") : QStringLiteral("pump");
        chunks.append(chunk);
    }
    AttachDocMeta meta;
    meta.docKey = key;
    meta.format = QStringLiteral("txt");
    {
        QMutexLocker locker(&AttachDocIndexUtil::indexMutex());
        ASSERT_TRUE(AttachDocIndexUtil::openDatabase());
        ASSERT_TRUE(AttachDocIndexUtil::writeDocument(meta, chunks));
    }
    const QString reference = QStringLiteral("file:") + path;
    turn() = attachedFiles({path});
    // 30 chunks match, so the counts are the tool's own: at most 20, and 8 when the limit is
    // absent, zero or a fraction.
    const struct
    {
        QJsonValue limit;
        int count;
    } limits[] = {{50, 20}, {0, 8}, {QJsonValue(), 8}, {3, 3}, {2.5, 8}};
    for (const auto &c : limits) {
        QJsonObject arguments{{"query", "pump"}, {"path", reference}};
        if (!c.limit.isNull())
            arguments.insert(QStringLiteral("limit"), c.limit);
        EXPECT_EQ(call("SearchAttachDoc", arguments).value("count").toInt(), c.count) << c.limit.toDouble();
    }
    const QJsonObject answer = call("SearchAttachDoc", {{"query", "pump"}, {"path", path}, {"limit", 2}});
    EXPECT_EQ(answer.value("path").toString(), reference) << "a plain path answers in its file: form";
    EXPECT_EQ(answer.value("search_mode").toString(), "keyword");
    const QJsonArray matches = answer.value("matches").toArray();
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].toObject().value("read_hint").toString(),
              QStringLiteral("Read(path=\"%1\", offset=10, limit=200)").arg(reference));
    EXPECT_EQ(matches[1].toObject().value("read_hint").toString(),
              QStringLiteral("Read(path=\"%1\", offset=40, limit=21)").arg(reference));

    const QJsonObject none = call("SearchAttachDoc", {{"query", "valve"}, {"path", reference}});
    EXPECT_TRUE(none.value("ok").toBool());
    EXPECT_EQ(none.value("count").toInt(), 0);
    EXPECT_TRUE(none.value("hint").toString().startsWith("No hits in this attachment"));

    // Membership is checked before existence: the .gone file is absent, yet the answer is that it
    // is not attached. Once its path is resolved it begins with that of the attached file, so a
    // prefix match would not do.
    const struct
    {
        QJsonObject arguments;
        const char *error;
    } refusals[] = {
        {{{"path", reference}}, "missing_required_params"},
        {{{"query", "pump"}, {"path", "folder:" + dataFolder()}}, "path_is_folder"},
        {{{"query", "pump"}, {"path", "file:" + fixture("spec.docx")}}, "not_in_attached_folder"},
        {{{"query", "pump"}, {"path", "file:" + dataFolder() + "/docs/../docs/spec.txt.gone"}}, "not_in_attached_folder"},
    };
    for (const auto &c : refusals)
        EXPECT_EQ(call("SearchAttachDoc", c.arguments).value("error").toString(), c.error);
    // With the folder attached, a missing file below it passes the first check and fails the
    // second.
    attachFolder(dataFolder() + QStringLiteral("/docs"));
    EXPECT_EQ(call("SearchAttachDoc", {{"query", "pump"}, {"path", "file:" + dataFolder() + "/docs/gone.txt"}})
                  .value("error")
                  .toString(),
              "attach_file_not_found");
}

TEST_F(AttachTools, ViewAttachImageKeepsTheCallAndTurnLimits)
{
    const QString folder = dataFolder() + QStringLiteral("/photos");
    QDir().mkpath(folder);
    attachFolder(folder);
    QStringList images;
    for (int i = 0; i < 4; ++i)
        images << QStringLiteral("file:") + pngOf(folder + QStringLiteral("/p%1.png").arg(i));
    writeText(folder + QStringLiteral("/logo.svg"), QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    // 10485760 is 10 * 1024 * 1024, the largest size still viewed; one byte more is refused.
    const QString exact = QStringLiteral("file:") + pngOf(folder + QStringLiteral("/exact.png"), 10485760);
    const QString over = QStringLiteral("file:") + pngOf(folder + QStringLiteral("/over.png"), 10485761);
    const QString outside = QStringLiteral("file:") + pngOf(dataFolder() + QStringLiteral("/outside.png"));

    // The same image three times, through both parameters, is viewed once.
    QJsonObject answer = call("ViewAttachImage", {{"paths", QJsonArray{images[0], images[0]}}, {"path", images[0]}});
    EXPECT_EQ(answer.value("viewed").toArray().size(), 1);
    const QJsonObject entry = turn().value("attached_files").toArray().at(0).toObject();
    // QJsonObject keeps its keys sorted, hence the alphabetical list.
    EXPECT_EQ(entry.keys(), (QStringList{"kind", "local_path", "mime", "name", "path", "size_bytes"}));
    EXPECT_EQ(entry.value("kind").toString(), "image");
    EXPECT_EQ(entry.value("mime").toString(), "image/png");
    EXPECT_EQ(entry.value("local_path").toString(), folder + "/p0.png");

    // Five paths refuse the whole call, so none of them counts towards the turn; the next call
    // shows that four are taken.
    answer = call("ViewAttachImage", {{"paths", QJsonArray{images[0], images[1], images[2], images[3], exact}}});
    EXPECT_EQ(answer.value("error").toString(), "too_many_paths");

    // One path is viewed and the others are skipped, each with its reason in the order given;
    // skipping some does not fail the call.
    answer = call("ViewAttachImage", {{"paths", QJsonArray{exact, over, "file:" + folder + "/logo.svg", outside}}});
    EXPECT_EQ(skipReasons(answer.value("skipped").toArray()),
              (QStringList{"too_large", "is_svg", "not_in_attached_folder"}));
    EXPECT_EQ(answer.value("viewed").toArray().at(0).toObject().value("bytes").toInt(), 10485760);
    EXPECT_TRUE(answer.value("hint").toString().contains("Skipped SVG paths are XML text"));

    // Two images in the turn so far; four more make six, then only two fit.
    QJsonArray files = turn().value("attached_files").toArray();
    // These entries hold just kind and local_path, which is enough to be counted. With 2 + 4 = 6
    // present and two more fitting, the turn holds eight.
    for (int i = 0; i < 4; ++i)
        files.append(QJsonObject{{"kind", "image"}, {"local_path", QStringLiteral("/elsewhere/%1.png").arg(i)}});
    turn().insert("attached_files", files);
    answer = call("ViewAttachImage", {{"paths", QJsonArray{images[1], images[2], images[3]}}});
    EXPECT_EQ(answer.value("viewed").toArray().size(), 2);
    EXPECT_EQ(skipReasons(answer.value("skipped").toArray()), QStringList{"turn_limit"});
    EXPECT_EQ(call("ViewAttachImage", {{"path", images[3]}}).value("error").toString(), "nothing_viewed");

    turn() = QJsonObject();
    EXPECT_EQ(call("ViewAttachImage", {{"path", images[3]}}).value("error").toString(), "no_attached_roots");
}

TEST_F(AttachTools, ListAttachFolderPagesFoldersFirstThenTheNewest)
{
    const QString folder = dataFolder() + QStringLiteral("/plant");
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    for (const char *sub : {"a", "b", "c", ".hidden_dir"})
        QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
    for (int i = 0; i < 120; ++i)
        touch(folder + QStringLiteral("/f%1.txt").arg(i, 3, 10, QLatin1Char('0')), base.addSecs(i));
    // The newest file of the folder: were hidden files listed, it would stand before f119.txt.
    touch(folder + QStringLiteral("/.hidden.txt"), base.addSecs(500));
    attachFolder(folder);

    QJsonObject answer = call("ListAttachFolder", {{"path", "folder:" + folder}, {"limit", 50}});
    QJsonArray entries = answer.value("entries").toArray();
    ASSERT_EQ(entries.size(), 50);
    EXPECT_EQ(entries[0].toObject().value("kind").toString(), "folder");
    EXPECT_EQ(entries[3].toObject().value("name").toString(), "f119.txt");
    // Three folders leave 47 places for files, and 119 - 46 = 73.
    EXPECT_EQ(entries[49].toObject().value("name").toString(), "f073.txt");
    EXPECT_TRUE(answer.value("truncated").toBool());
    EXPECT_TRUE(answer.value("hint").toString().contains("offset=50"));
    // The counts cover the whole folder and not the page: 120 files and 3 folders, hidden ones
    // left out.
    EXPECT_EQ(answer.value("entry_count").toInt(), 123);
    EXPECT_EQ(answer.value("file_count").toInt(), 120);
    EXPECT_EQ(answer.value("folder_count").toInt(), 3);

    answer = call("ListAttachFolder", {{"path", "folder:" + folder}, {"kind", "folder"}});
    EXPECT_EQ(answer.value("entry_count").toInt(), 3);
    EXPECT_FALSE(answer.value("truncated").toBool());

    // 260 files and 3 folders now exceed the highest page size of 200.
    for (int i = 120; i < 260; ++i)
        touch(folder + QStringLiteral("/f%1.txt").arg(i, 3, 10, QLatin1Char('0')), base.addSecs(i));
    const struct
    {
        QJsonValue limit;
        int entries;
    } limits[] = {{500, 200}, {0, 50}, {-5, 50}, {QJsonValue(), 50}, {7, 7}};
    for (const auto &c : limits) {
        QJsonObject arguments{{"path", folder}};
        if (!c.limit.isNull())
            arguments.insert("limit", c.limit);
        EXPECT_EQ(call("ListAttachFolder", arguments).value("entries").toArray().size(), c.entries) << c.limit.toInt();
    }

    // Equal times fall back to the name without regard to case; by character code B would stand
    // before a. The photo is ten seconds older and comes last.
    const QString same = folder + QStringLiteral("/b");
    touch(same + QStringLiteral("/B.txt"), base);
    touch(same + QStringLiteral("/a.txt"), base);
    QFile photo(pngOf(same + QStringLiteral("/photo.JPG")));
    ASSERT_TRUE(photo.open(QIODevice::ReadWrite));
    photo.setFileTime(base.addSecs(-10), QFileDevice::FileModificationTime);
    photo.close();
    // The prefix is taken in capitals and with blanks on both sides.
    entries = call("ListAttachFolder", {{"path", " FOLDER: " + same}}).value("entries").toArray();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].toObject().value("name").toString(), "a.txt");
    EXPECT_EQ(entries[1].toObject().value("name").toString(), "B.txt");
    EXPECT_EQ(entries[2].toObject().value("ext").toString(), "jpg");
    EXPECT_TRUE(entries[2].toObject().value("visual").toBool());

    // The parent of an attached folder is outside it; a missing folder below it is another error.
    EXPECT_EQ(call("ListAttachFolder", {{"path", "folder:" + dataFolder()}}).value("error").toString(),
              "not_in_attached_folder");
    EXPECT_EQ(call("ListAttachFolder", {{"path", "folder:" + folder + "/zz"}}).value("error").toString(),
              "folder_not_found");
    EXPECT_EQ(call("ListAttachFolder", {{"path", ""}}).value("error").toString(), "missing_required_params");
}
