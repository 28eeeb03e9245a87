/*
 * Exercises the reference and image tests, the text extraction from workbooks, documents and PDF,
 * and the sidecar cache against real files. A Python script fills one temporary folder, box,
 * before the first test, and the tests share it, so files written there stay for later ones. Each
 * test also has its own data folder, which SetUp makes the root of the per-user data location, so
 * that cached texts do not leak between tests. The suite needs /usr/bin/python3 and pdftotext on
 * the machine.
 */
#include <agent/attachments/AttachDocSidecar.h>
#include <agent/attachments/refs/AttachmentRefs.h>
#include <agent/attachments/ExternalAttachmentText.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <PrintQt.h>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves only this helper, not the calling test, which goes on without the file.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Fixtures written by openpyxl, python-docx and reportlab, the cache in the box's data folder.
class Attachments : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        box = new QTemporaryDir;
        QProcess python;
        // The script gets the target folder as its argument; its error output is shown when it
        // exits with a code other than 0.
        python.start("/usr/bin/python3", {QStringLiteral(QUORVANTIS_ATTACHMENT_FIXTURES), box->path()});
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete box;
        box = nullptr;
    }
    void SetUp() override
    {
        // QStandardPaths reads this variable on Linux, so it must be set before a test first asks
        // for the cache folder.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        QCoreApplication::setOrganizationName("QuorvantisTests");
        QCoreApplication::setApplicationName("attachments");
    }
    static QString fixture(const char *name) { return box->filePath(QLatin1String(name)); }

    static QTemporaryDir *box;
    QTemporaryDir data;
};

QTemporaryDir *Attachments::box = nullptr;

TEST_F(Attachments, ReferencesAndAttachedRoots)
{
    // Covers the prefix in any case with blanks around it, a URL with an escaped blank, and a bare
    // path, which the strict reading refuses.
    const std::pair<const char *, const char *> strict[] = {{"file:/data/a.pdf", "/data/a.pdf"},
                                                           {"  FILE:  /data/a.pdf ", "/data/a.pdf"},
                                                           {"file:///data/a%20b.pdf", "/data/a b.pdf"},
                                                           {"/data/a.pdf", ""}};
    for (const auto &c : strict)
        EXPECT_EQ(localPathOfFileRef(c.first), c.second) << c.first;
    EXPECT_EQ(fileRefLocalPath("/data/a.pdf"), "/data/a.pdf");
    EXPECT_EQ(fileRefLocalPath("folder:/data"), "");
    EXPECT_EQ(attachmentEntryLocalPath(QJsonObject{{"path", "folder:/data"}}), "/data");

    EXPECT_TRUE(isUnderFolder("/data/Sub/a.png", "/data/"));
    // A folder does not lie inside itself, "/database" merely shares its first letters with
    // "/data", and letter case counts.
    EXPECT_FALSE(isUnderFolder("/data", "/data/"));
    EXPECT_FALSE(isUnderFolder("/database/a.txt", "/data"));
    EXPECT_FALSE(isUnderFolder("/DATA/Sub/a.png", "/data"));

    QJsonObject record{{"attached_files", QJsonArray{QJsonObject{{"local_path", box->filePath("spec.docx")}}}}};
    // One entry is there already. "x/../spec.docx" cleans to the same key and is dropped, the
    // entry without a path is kept for want of a key, and "dos.txt" is new: 1 + 0 + 1 + 1 = 3.
    mergeAttachedFiles(&record, {QJsonObject{{"local_path", box->filePath("x/../spec.docx")}},
                                 QJsonObject{{"name", "no path"}}, QJsonObject{{"local_path", fixture("dos.txt")}}});
    EXPECT_EQ(record.value("attached_files").toArray().size(), 3);

    const QString svg = box->filePath("logo.SVG");
    writeBytes(svg, "<svg/>");
    EXPECT_TRUE(isSvgFile(QFileInfo(svg)));
    EXPECT_FALSE(isRasterImageFile(QFileInfo(svg)));
    // The bytes are no JPEG, so only the suffix can make this pass; the copy without a suffix
    // below has only its content to go by.
    writeBytes(box->filePath("photo.JPEG"), "not really");
    EXPECT_TRUE(isRasterImageFile(QFileInfo(box->filePath("photo.JPEG"))));
    QFile::copy(fixture("picture.png"), box->filePath("nosuffix"));
    EXPECT_TRUE(isRasterImageFile(QFileInfo(box->filePath("nosuffix"))));
    EXPECT_TRUE(isRasterImageMime(" IMAGE/PNG "));
    EXPECT_FALSE(isRasterImageMime("image/svg+xml"));
}

// A path in an attached folder counts only where it really lies: a file not
// yet there behind a link out of the folder is no attached file.
TEST_F(Attachments, ALinkOutOfAnAttachedFolderAttachesNothing)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString folder = data.filePath("attached");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(outside.path(), folder + "/out"));
    writeBytes(outside.filePath("secret.txt"), "s");
    const QJsonObject record{{"attached_folders", QJsonArray{QJsonObject{{"local_path", folder}}}}};

    // The file does not exist, yet its folder is real and attached, so the path counts.
    EXPECT_TRUE(isPathAttached(folder + "/new.txt", record));
    EXPECT_FALSE(isPathAttached(folder + "/out/secret.txt", record));
    // With no file there the path has no canonical form and its key still reads as lying under the
    // folder; the containment test itself must follow the link.
    EXPECT_FALSE(isPathAttached(folder + "/out/new.txt", record));
    // A sibling folder whose name begins with the attached one's must not match as a text prefix.
    EXPECT_FALSE(isPathAttached(folder + "-evil/new.txt", record));
}

TEST_F(Attachments, WorkbooksDocumentsAndPdfBecomeText)
{
    using namespace ExternalAttachmentText;
    // The fixture's name ends in a blank and is in capitals, so the kind must be found from a
    // trimmed suffix in any case.
    EXPECT_EQ(detectKind(QFileInfo(fixture("Report.XLSX "))), Xlsx);
    const QString legacy = "Legacy Excel/Word (.xls/.doc) is not supported; save as .xlsx/.docx or CSV/TXT.";
    for (const char *name : {"old.xls", "OLD.XLS"}) {
        QString error;
        EXPECT_TRUE(extractText(QFileInfo(fixture(name)), &error).isEmpty());
        EXPECT_EQ(error, legacy) << name;
    }
    // The cells start at C3: two empty rows of four columns come first, each written as three
    // tabs, then two empty cells lead each filled row.
    EXPECT_EQ(extractText(QFileInfo(fixture("Report.XLSX "))),
              "=== sheet: Inputs ===\n\t\t\t\n\t\t\t\n\t\ta\t1\n\t\tb\t2\n\n=== sheet: Outputs ===\nQ0\n");

    // Empty rows and columns are written out up to the text limit, and no further.
    const QString far = extractText(QFileInfo(fixture("far.xlsx")));
    EXPECT_EQ(far.size(), kMaxTextChars);
    // A worksheet is 16384 columns wide, so a full row has 16383 tabs. "first" stands in the first
    // cell, and the tabs after it look just like an empty row.
    const QString emptyRow = QString(16383, '\t') + '\n';
    EXPECT_TRUE(far.startsWith("=== sheet: Far ===\nfirst" + emptyRow + emptyRow)) << far.left(40).toStdString();
    EXPECT_FALSE(far.contains("last"));

    EXPECT_EQ(extractText(QFileInfo(fixture("spec.docx"))), "Hello\n\nA\tx y\n");
    QString error;
    EXPECT_TRUE(extractText(QFileInfo(fixture("broken.docx")), &error).isEmpty());
    EXPECT_EQ(error, "Zip entry not found: word/document.xml");
    // The entry declares more than the 64 MiB limit: refused before it is unpacked.
    EXPECT_TRUE(extractText(QFileInfo(fixture("bomb.docx")), &error).isEmpty());
    EXPECT_EQ(error, "Could not read zip entry");

    // Starts at a value that is none of the expected results, so the call must have written the
    // code.
    int code = -1;
    int pages = 0;
    // The page count is still reported when no text is found.
    EXPECT_TRUE(AttachPdfText::extractText(fixture("scanned.pdf"), &pages, &code).isEmpty());
    EXPECT_EQ(code, AttachPdfText::NoTextLayer);
    EXPECT_EQ(pages, 10);
    EXPECT_TRUE(AttachPdfText::errorMessage(code).startsWith("No extractable text layer found"));
    const QString text = AttachPdfText::extractText(fixture("mostly_text.pdf"), &pages, &code);
    EXPECT_EQ(code, AttachPdfText::Ok);
    QProcess reference;
    // pdftotext serves as an independent reader: "-f 2 -l 2" limits it to the second page and "-"
    // sends the text to standard output.
    reference.start("pdftotext", {"-f", "2", "-l", "2", fixture("mostly_text.pdf"), "-"});
    ASSERT_TRUE(reference.waitForFinished(20000));
    const QString page2 = QString::fromUtf8(reference.readAllStandardOutput()).trimmed();
    EXPECT_EQ(page2, "Text of page 2");
    EXPECT_TRUE(text.startsWith("=== page 1 ===\nText of page 1")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n=== page 2 ===\n" + page2)) << text.toStdString();
    EXPECT_TRUE(text.contains("=== page 3 ===")) << text.toStdString();
    EXPECT_FALSE(text.contains("=== page 4 ==="));
    // The page count is optional: a null pointer is accepted.
    EXPECT_TRUE(AttachPdfText::extractText(fixture("locked.pdf"), nullptr, &code).isEmpty());
    EXPECT_EQ(code, AttachPdfText::Encrypted);

    EXPECT_EQ(extractText(QFileInfo(fixture("dos.txt"))), "one\ntwo\n");
}

TEST_F(Attachments, TheSidecarCacheExtractsOncePerVersionOwnerOnly)
{
    const QString source = data.filePath("notes.txt");
    writeBytes(source, "alpha\nbeta");
    AttachDocSidecar::SidecarInfo first = AttachDocSidecar::ensure(QFileInfo(source));
    ASSERT_FALSE(first.textPath.isEmpty());
    EXPECT_EQ(first.lineCount, 2);
    // In Qt's permission flags 0x0077 covers the group and other bits, so the masked value must be
    // empty for an owner-only entry.
    EXPECT_EQ(QFileInfo(AttachDocSidecar::cacheDir()).permissions() & 0x0077, QFile::Permissions());
    EXPECT_EQ(QFile::permissions(first.textPath) & 0x0077, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(first.textPath) & QFile::ReadOwner);
    writeBytes(first.textPath, "cached");  // a second ensure must not extract again
    EXPECT_EQ(AttachDocSidecar::loadText(QFileInfo(source)), "cached");

    // Cuts the four characters of ".txt" to reach the companion file. Without it the cached text
    // no longer counts, and the source is extracted anew.
    const QString meta = first.textPath.left(first.textPath.size() - 4) + ".meta";
    QFile::remove(meta);
    EXPECT_EQ(AttachDocSidecar::loadText(QFileInfo(source)), "alpha\nbeta");

    // Lets the modification time move on before the rewrite; the size changes as well, from 10 to
    // 16 bytes.
    QThread::msleep(20);
    writeBytes(source, "alpha\nbeta\ngamma");
    EXPECT_NE(AttachDocSidecar::docKey(QFileInfo(source)), first.docKey);

    QFile old(AttachDocSidecar::cacheDir() + "/old.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    ASSERT_TRUE(old.resize(600ll * 1024 * 1024));  // sparse: counted, not written
    // A day-old time makes this the oldest file in the cache, so the next ensure() must remove it
    // to get the size down. The time can be set only while the file is open.
    old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    old.close();
    AttachDocSidecar::ensure(QFileInfo(source));
    EXPECT_FALSE(QFile::exists(old.fileName()));

    QFile big(data.filePath("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 70 MiB lies above the 64 MB limit, so extraction must fail with a message, while the file
    // still gets a document key.
    ASSERT_TRUE(big.resize(70ll * 1024 * 1024));
    big.close();
    const ExternalAttachmentText::LimitedResult tooBig =
        ExternalAttachmentText::extractLimited(QFileInfo(big.fileName()), ExternalAttachmentText::Limits());
    EXPECT_TRUE(tooBig.failed);
    EXPECT_TRUE(tooBig.error.contains("64 MB")) << tooBig.error.toStdString();
    EXPECT_EQ(AttachDocSidecar::docKey(QFileInfo(big.fileName())).isEmpty(), false);

    const QString wide = data.filePath("wide.txt");
    // Too much text to inline is no failure: ok stays true, the text is left empty and textChars
    // still gives the full length.
    writeBytes(wide, QByteArray(250000, 'w'));
    const ExternalAttachmentText::LimitedResult inline_ =
        ExternalAttachmentText::extractLimited(QFileInfo(wide), ExternalAttachmentText::Limits());
    EXPECT_TRUE(inline_.ok);
    EXPECT_TRUE(inline_.tooLargeToInline);
    EXPECT_EQ(inline_.textChars, 250000);
    EXPECT_EQ(inline_.format, "txt");
    EXPECT_TRUE(inline_.text.isEmpty());
}

} // namespace
