/*
 * Checks what attached files and folders become when ContextManager builds a user message: a null
 * value, a plain string, or an array of a text part and an image part. The fixture writes real
 * files into a temporary folder and its helpers wrap their paths in the JSON the builder takes.
 * One budget is passed by reference through successive calls, so the order of attachments decides
 * which bodies get in. The last test sends such a message through the LLM client to a scripted
 * server and inspects the request that arrived.
 */
#include <agent/context/ContextManager.h>
#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/TransportFixture.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/routing/LlmBlockingRequest.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

using AgentV2::ContextManager;

namespace {

// Compared character for character in the tests below, so a change of wording in the builder must
// be repeated here.
const QString kFilesHeader = "\n\n[Attached files — read-only reference; text file: paths may be read with "
                             "Read(offset/limit); images are already in this message — do not Read image paths]\n";

// Attached files in a folder of the test's own, the extraction cache beside them.
class AttachmentInjection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        // Kept so that TearDown can put it back; the environment belongs to the whole process and
        // would otherwise point later tests at a deleted folder.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", box.filePath("data").toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", savedDataHome); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = box.filePath(name);
        // Names such as "docs/a.txt" need their parent folder first, because QFile creates files
        // but not directories.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A PNG signature followed by zeros, of exactly that size.
    QString png(const QString &name, int bytes)
    {
        // The explicit length keeps the array at the eight signature bytes, without the literal's
        // terminating zero. The size asked for must be at least 8, or the fill below would have a
        // negative length.
        QByteArray data("\x89PNG\r\n\x1a\n", 8);
        data.append(QByteArray(bytes - data.size(), '\0'));
        return write(name, data);
    }
    // Gives both forms of the path, the "file:" reference and the local one. The kind is what the
    // sender claims, which a test can set against the file's real type.
    static QJsonObject file(const QString &localPath, const QString &kind = "file")
    {
        return {{"kind", kind}, {"name", QFileInfo(localPath).fileName()}, {"path", "file:" + localPath}, {"local_path", localPath}};
    }
    // Empty lists add no key at all, so a test with folders only passes extras that do not mention
    // files.
    static QJsonObject extrasWith(const QJsonArray &files, const QJsonArray &folders = {})
    {
        QJsonObject extras;
        if (!files.isEmpty())
            extras.insert("attached_files", files);
        if (!folders.isEmpty())
            extras.insert("attached_folders", folders);
        return extras;
    }

    // GoogleTest makes a new fixture object for each test, so each gets its own folder, removed
    // when the object is destroyed.
    QTemporaryDir box;
    QByteArray savedDataHome;
};

// Lines of 300 characters, fewer than 200 of them, with that many characters in all.
QByteArray textOfSize(int chars)
{
    QByteArray text;
    while (text.size() < chars)
        text.append(QByteArray(299, 'a')).append('\n');
    // The loop overshoots to whole lines and this cuts back to the exact size: for 40000 it builds
    // 134 lines, or 40200 characters, keeps 39999 and adds the 'z'. Ending in a letter means that
    // trimming the end could not alter the length the budget checks rely on.
    return text.left(chars - 1) + 'z';
}

} // namespace

TEST_F(AttachmentInjection, MessagesWithoutFilesOrWithFoldersOnly)
{
    // Null means there is nothing to attach, which differs from a string holding only the user's
    // text. Extras without files or folders, such as frame paths alone, count as nothing too.
    EXPECT_TRUE(ContextManager::buildUserContent("hi", {}, false).isNull());
    EXPECT_TRUE(ContextManager::buildUserContent("hi", {{"frame_paths", QJsonArray{"PLC_0/Main"}}}, false).isNull());
    write("docs/a.txt", "x");
    const QJsonValue content
        = ContextManager::buildUserContent("hi", extrasWith({}, {QJsonObject{{"path", "folder:" + box.filePath("docs")}}}), false);
    // Folders never add an image part here, so the content stays a string, with the user's text
    // first and the listing after it.
    ASSERT_TRUE(content.isString());
    EXPECT_TRUE(content.toString().startsWith("hi\n[Attached folders — directory context, one level"));
    EXPECT_FALSE(content.toString().contains("[Attached files"));
    EXPECT_TRUE(content.toString().contains("\n--- folder: folder:" + box.filePath("docs") + " ---\nlisting:\n{"));
    EXPECT_TRUE(content.toString().contains(R"("name":"a.txt")"));
}

TEST_F(AttachmentInjection, CompactBuildKeepsPathsWithoutBodies)
{
    const QString image = png("shot.png", 64);
    const QString text = write("io.txt", "I0.0 start\n");
    write("docs/b.txt", "y");
    const QJsonValue content = ContextManager::buildUserContent(
        "wire it", extrasWith({file(image, "image"), file(text)}, {QJsonObject{{"path", "folder:" + box.filePath("docs")}}}),
        true);
    ASSERT_TRUE(content.isString()) << "no image part in a compact build";
    const QString ref = "file:" + text;
    // The whole string is compared, which fixes the order as well: user text, files header, image
    // note, text file stub, then folders. The size of 11 is that of "I0.0 start" with its newline,
    // so the stub still tells the file's size though its body is omitted.
    EXPECT_EQ(content.toString(),
              "wire it" + kFilesHeader + "\n[Attached image omitted this round: shot.png; do not Read this path: file:" + image
                  + "]\n\n--- file: io.txt ---\npath: " + ref
                  + "\nsize_bytes: 11\nread_only: true\ninjected: stub\ntruncated: true\ncontent: omitted this round — use "
                    "SearchAttachDoc(query=..., path=\""
                  + ref + "\") then Read(path=\"" + ref
                  + "\", offset=start_line, limit=…) if needed.\n--- end file ---\n"
                    "\n[Attached folders — directory context, one level, no file bodies; use "
                    "ListAttachFolder(path=\"folder:...\") to page or go deeper; raster images listed there are paths only — "
                    "ViewAttachImage to load pixels; SVG files are XML text — Read them]\n\n--- folder: folder:"
                  + box.filePath("docs") + " ---\nlisting: omitted this round — use ListAttachFolder(path=\"folder:" + box.filePath("docs")
                  + "\") if needed.\n--- end folder ---\n");
}

TEST_F(AttachmentInjection, ImagesUpToTenMebibytes)
{
    // One byte more than 10 * 1024 * 1024 = 10485760, against a second file exactly at that limit:
    // the first must be refused and the second accepted.
    const QString large = png("large.png", 10485761);
    const QString exact = png("exact.png", 10485760);
    const QJsonValue skipped = ContextManager::buildUserContent("look", extrasWith({file(large, "image")}), false);
    // A refused image leaves only a note in the text, so the content falls back from an array to a
    // string.
    ASSERT_TRUE(skipped.isString());
    EXPECT_TRUE(skipped.toString().endsWith("\n[Attached image skipped: large.png is larger than 10485760 bytes; do not Read "
                                            "this path: file:" + large + "]"));

    const QJsonArray parts = ContextManager::buildUserContent("look", extrasWith({file(exact, "image")}), false).toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0]["type"].toString(), "text");
    EXPECT_TRUE(parts[0]["text"].toString().endsWith("\n[Attached image — already visible in this message as image content; "
                                                     "do not Read/SearchAttachDoc/Grep this path: file:" + exact + "]\n"));
    const QString url = parts[1]["image_url"]["url"].toString();
    // The expected prefix is the PNG signature in Base64. Its 64 bits fill ten characters, and the
    // eleventh, 'o', joins the last four bits with two zero bits of the byte that follows.
    EXPECT_TRUE(url.startsWith("data:image/png;base64,iVBORw0KGgo"));
    // Decoding the part after the comma proves that the image was sent whole, since a truncated
    // one could still pass the prefix check.
    EXPECT_EQ(QByteArray::fromBase64(url.mid(url.indexOf(',') + 1).toLatin1()).size(), 10485760);

    // An SVG is text; a text file named like an image gives neither part nor note.
    const QString svg = write("logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    const QString notAnImage = write("notes.txt", "plain words");
    // The claimed kind and the name both say image while the bytes are plain words, so acceptance
    // cannot rest on either of them.
    QJsonObject disguised = file(notAnImage, "image");
    disguised.insert("name", "photo.png");
    const QJsonValue mixed = ContextManager::buildUserContent("look", extrasWith({file(svg, "image"), disguised}), false);
    ASSERT_TRUE(mixed.isString());
    EXPECT_TRUE(mixed.toString().contains("--- file: logo.svg ---\npath: file:" + svg));
    EXPECT_TRUE(mixed.toString().contains("injected: full\ntruncated: false\ncontent:\n<svg"));
    EXPECT_FALSE(mixed.toString().contains("notes.txt"));
    EXPECT_FALSE(mixed.toString().contains("photo.png"));
}

TEST_F(AttachmentInjection, TextFilesShareOneBudget)
{
    const QString first = write("a.txt", textOfSize(40000));
    const QString second = write("b.txt", textOfSize(20000));
    const QString third = write("c.txt", textOfSize(5000));
    // The budget is an in-out argument: each call takes off what it injected. The first file uses
    // 40000 of 49152 and leaves 9152, the second is cut to that, and the third finds 0.
    int budget = 49152;
    const QString a = ContextManager::injectAttachedFile(file(first), budget, false);
    EXPECT_TRUE(a.contains("injected: full\ntruncated: false\ncontent:\n"));
    EXPECT_EQ(budget, 9152);
    const QString b = ContextManager::injectAttachedFile(file(second), budget, false);
    EXPECT_TRUE(b.contains("injected: preview\ntruncated: true\ncontent:\n"));
    // Isolates the body: the 9 skips "content:" and its newline, and the closing marker is chopped
    // from the end. What remains must match the budget that was left, so the header and marker are
    // not charged to it.
    EXPECT_EQ(b.mid(b.indexOf("content:\n") + 9).chopped(QString("\n--- end file ---\n").size()).size(), 9152);
    EXPECT_EQ(budget, 0);
    // With the budget used up the file disappears altogether, without even a stub, unlike in the
    // compact build.
    EXPECT_EQ(ContextManager::injectAttachedFile(file(third), budget, false), "");
    write("docs/d.txt", "z");
    const QJsonObject folders{{"attached_folders", QJsonArray{QJsonObject{{"path", "folder:" + box.filePath("docs")}}}}};
    EXPECT_EQ(ContextManager::injectAttachedFolders(folders, budget, false), "") << "nothing left for the folder block";

    const QJsonValue content = ContextManager::buildUserContent("read", extrasWith({file(first), file(second), file(third)}), false);
    // Run through the full builder, the same three files give two blocks, so it applies the same
    // limit across the files of one message.
    EXPECT_EQ(content.toString().count("--- file: "), 2);
}

TEST_F(AttachmentInjection, FileReferencesAndDocuments)
{
    const QString text = write("spec sheet.txt", "Motor 7.5 kW\n");
    // Has neither a kind nor a local path, so the file must be found from the path entry alone.
    QJsonObject byRef{{"name", "spec sheet.txt"}, {"path", "file:" + text}};
    int budget = 49152;
    EXPECT_TRUE(ContextManager::injectAttachedFile(byRef, budget, false).contains("content:\nMotor 7.5 kW\n"))
        << "a \"file:\" path is read from its local path";
    byRef.insert("path", text);
    const QString plainPath = ContextManager::injectAttachedFile(byRef, budget, false);
    EXPECT_TRUE(plainPath.contains("path: file:" + text + "\n")) << "a plain path is used as the local path";
    // Space before the prefix is tolerated, and a plain "file:" reference is taken literally.
    EXPECT_EQ(ContextManager::localPathFromRef(" file:" + text), text);
    // The form with slashes is read as a URL, so its percent escapes are decoded: "%20" becomes a
    // space.
    EXPECT_EQ(ContextManager::localPathFromRef("file:///tmp/a%20b.txt"), "/tmp/a b.txt");
    EXPECT_EQ(ContextManager::fileRef(text), "file:" + text);
    // A file that cannot be found gives an empty string, so the message gains no block for it.
    EXPECT_EQ(ContextManager::injectAttachedFile(QJsonObject{{"path", "file:" + box.filePath("gone.txt")}}, budget, false), "");

    QProcess python;
    python.start("/usr/bin/python3", {QStringLiteral(QUORVANTIS_ATTACHMENT_FIXTURES), box.filePath("fixtures")});
    QDir().mkpath(box.filePath("fixtures"));
    // The PDF read below is written by this script, so its end and its exit code must be checked
    // before any file in the folder is used.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QString pdf = ContextManager::injectAttachedFile(file(box.filePath("fixtures/mostly_text.pdf")), budget, false);
    EXPECT_TRUE(pdf.contains("injected: full\ntruncated: false\ncontent:\n")) << qPrintable(pdf);
    // The words must come from the extracted text of the document, as the raw bytes would not be a
    // readable body.
    EXPECT_TRUE(pdf.contains("Text of page 3"));

    // Without attachments the text comes back as it is, without the files header.
    EXPECT_EQ(ContextManager::userContentText("plain", {}), "plain");
    EXPECT_TRUE(ContextManager::userContentText("with", {file(text)}).startsWith("with" + kFilesHeader + "\n--- file: "));
}

// Adds nothing to the transport fixture; its own name only groups the test apart from those that
// need the attachment folder.
class ImageOnTheWire : public TransportFixture
{
};

TEST_F(ImageOnTheWire, TheModelReceivesAnImagePart)
{
    QTemporaryDir images;
    const QString path = images.filePath("panel.png");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(10485752, '\0'));
    // Closing flushes QFile's buffer, without which the builder could read a file shorter than the
    // limit case it is meant to meet. The size is 8 + 10485752 = 10485760 bytes.
    out.close();
    // The reply is queued before the request goes out, because the blocking call below waits for
    // it.
    ASSERT_TRUE(server.push({{"body", R"({"choices":[{"message":{"role":"assistant","content":"a panel"}}]})"}}));
    LLMClient client;
    client.setApiKey("k");
    AgentV2::LlmClientAdapter adapter(&client);
    AgentV2::LlmRequest request;
    const QJsonObject extras{{"attached_files", QJsonArray{QJsonObject{{"kind", "image"}, {"path", "file:" + path}}}}};
    request.messages = QJsonArray{QJsonObject{{"role", "user"}, {"content", ContextManager::buildUserContent("what is it", extras, false)}}};
    LlmResponse reply;
    ASSERT_TRUE(AgentV2Util::requestLlmBlocking(&adapter, request, &reply)) << qPrintable(reply.errorMessage);
    // Looks at the body the server received rather than at the request object, so a layer that
    // dropped or rewrote the image part on the way would be noticed.
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().value("body").toString().toUtf8()).object();
    const QJsonArray parts = body["messages"].toArray().last()["content"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1]["type"].toString(), "image_url");
    // Base64 turns every started group of three bytes into four characters: 10485760 bytes make
    // 3495254 groups, and four times that is 13981016.
    EXPECT_EQ(parts[1]["image_url"]["url"].toString().size(), QString("data:image/png;base64,").size() + 13981016);
}
