/*
 * Opens links of chat messages through openRichLink() and checks which URLs reached the desktop
 * and what the message boxes said. The fixture builds a small tree of project, attachments, manual
 * and an outside folder, fills the manual's database and sets the scope that the links are judged
 * by. In each case the URL capture and the message box answer are created before the link is
 * opened and live for that case alone, so their records start empty. The last test checks the
 * parsing of manual URLs by itself, without files.
 */
#include "ChatModalAnswer.h"
#include "ChatUrlCapture.h"

#include <agent/chat/ChartRichRenderer.h>
#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <app/Global.h>
#include <app/LocalHelpLauncher.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace ChartRichRenderer;

namespace {

// A project folder, an attachment outside it, an installed manual with its
// database, and a folder the links may not reach.
class RichLinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The language parameter belongs to the one Global instance, so its value is kept for
        // TearDown(). With 0 the manual pages are expected under ENG.
        language = Global::instance()->params.item(QStringLiteral("LANGUAGE"));
        ASSERT_NE(language, nullptr);
        saved = language->value;
        language->value = 0;
        // Both the lookup and the page folder are pointed into the box, so that a manual installed
        // on the machine plays no part.
        EipEdsIndexService::useApplicationFolder(box.filePath("inst/app"));
        LocalHelpLauncher::setDocumentationRoot(box.filePath("inst/app/documentation"));
        write("project/notes.txt");
        write("project/tools/flash.sh", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        write("project/setup.desktop");
        write("attached/spec.pdf");
        write("attached/other.pdf");
        write("elsewhere/secret.txt");
        // The link lies in the project but its target does not, which separates a check of the
        // written path from one of the real file.
        QFile::link(box.filePath("elsewhere/secret.txt"), box.filePath("project/link.txt"));
        write("inst/app/documentation/ENG/Software_Manual/intro.HTML");
        write("inst/app/documentation/ENG/Software_Manual/wiring.html");
        const QString db = box.filePath("inst/app/documentation/EN/ide_manual.db");
        // SQLite creates a missing database file, but not the folder it goes into.
        QDir().mkpath(QFileInfo(db).absolutePath());
        QProcess tool;
        // The sqlite3 command line tool must be installed; if it cannot start, the wait below
        // returns false and the test fails here. The row leaves the anchor column empty and
        // carries the anchor in html_path, so the fragment "terminals" expected later has to come
        // from the path.
        tool.start(QStringLiteral("sqlite3"),
                   QStringList{db, "CREATE TABLE chunks (chunk_id TEXT, doc_id TEXT, locale TEXT, title TEXT, heading TEXT, "
                        "anchor TEXT, text TEXT, citation TEXT, keywords TEXT, html_path TEXT, image_refs TEXT);"
                        "INSERT INTO chunks (chunk_id, anchor, text, citation, html_path) VALUES "
                        "('sw.wiring.1', '', 'wiring', 'Software_Manual/wiring', 'Software_Manual/wiring.html#terminals');"});
        ASSERT_TRUE(tool.waitForFinished(30000));
        // One entry is a whole folder and the other a single file: spec.pdf may be opened,
        // other.pdf next to it may not.
        scope.allowedPaths = QStringList{box.filePath("project"), box.filePath("attached/spec.pdf")};
    }
    void TearDown() override
    {
        // These settings outlive the fixture, so tests run later in the same process would
        // otherwise see this box, which is deleted with it.
        language->value = saved;
        LocalHelpLauncher::setDocumentationRoot(QString());
        EipEdsIndexService::useApplicationFolder(QString());
    }
    void write(const QString &relative, QFileDevice::Permissions permissions = {})
    {
        const QString path = box.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failed ASSERT leaves only this helper; SetUp() goes on with the next file, though the
        // test is marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        if (permissions)
            file.setPermissions(permissions);
    }
    QUrl fileUrl(const QString &relative) const { return QUrl::fromLocalFile(box.filePath(relative)); }
    // Resolves links in the path, as the temporary folder itself may be reached through one. For a
    // file that does not exist the result is empty, so expected files must be created in SetUp().
    QString canonical(const QString &relative) const { return QFileInfo(box.filePath(relative)).canonicalFilePath(); }

    QTemporaryDir box;
    RichLinkScope scope;
    GlobalParamItem *language = nullptr;
    QVariant saved;
};

TEST_F(RichLinks, FileLinksOpenOnlyDocumentsOfTheProjectTheAttachmentsAndTheManual)
{
    struct Case
    {
        const char *name;
        QString link;
        QString opened;   // the local file the desktop got, empty for none
        QString warning;  // the start of the message box text, empty for none
    };
    // Files that could run, by their execute permission or as a .desktop launcher, open the folder
    // that holds them instead. The link inside the project is judged by its target, and the dotted
    // path by where it ends. The manual page is not in the allowed paths; it is reachable because
    // it lies below the documentation root.
    const Case cases[] = {
        {"project document", "project/notes.txt", canonical("project/notes.txt"), {}},
        {"executable shows its folder", "project/tools/flash.sh", canonical("project/tools"), {}},
        {"launcher file shows its folder", "project/setup.desktop", canonical("project"), {}},
        {"attached file", "attached/spec.pdf", canonical("attached/spec.pdf"), {}},
        {"unattached file beside it", "attached/other.pdf", {}, "This link points outside"},
        {"outside every folder", "elsewhere/secret.txt", {}, "This link points outside"},
        {"link out of the project", "project/link.txt", {}, "This link points outside"},
        {"escaping by dots", "project/../elsewhere/secret.txt", {}, "This link points outside"},
        {"missing file", "project/none.txt", {}, "The linked file does not exist"},
        {"manual page", "inst/app/documentation/ENG/Software_Manual/wiring.html",
         canonical("inst/app/documentation/ENG/Software_Manual/wiring.html"), {}},
    };
    for (const Case &c : cases) {
        UrlCapture capture;
        ModalAnswer answer(QMessageBox::Ok);
        openRichLink(nullptr, QUrl::fromLocalFile(box.filePath(c.link)), scope);
        QStringList opened;
        for (const QUrl &url : capture.opened)
            opened << url.toLocalFile();
        // The whole list is compared, so a second opened URL fails as well as a missing one.
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened}) << c.name;
        ASSERT_EQ(answer.texts().size(), c.warning.isEmpty() ? 0 : 1) << c.name;
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(answer.texts().first().startsWith(c.warning)) << c.name;
        }
    }
}

TEST_F(RichLinks, WebLinksAreShownAndOpenOnlyWhenTheUserAgrees)
{
    // The query is part of the URL so that the test can tell whether the question shows the
    // address in full.
    const QUrl url(QStringLiteral("https://example.invalid/docs?a=1"));
    for (const auto answerButton : {QMessageBox::No, QMessageBox::Yes}) {
        UrlCapture capture;
        ModalAnswer answer(answerButton);
        openRichLink(nullptr, url, scope);
        ASSERT_EQ(answer.texts().size(), 1);
        EXPECT_TRUE(answer.texts().first().contains("https://example.invalid/docs?a=1"));
        // The question is asked with either answer, but the URL reaches the desktop only after
        // Yes, and unchanged.
        EXPECT_EQ(capture.opened, answerButton == QMessageBox::Yes ? QList<QUrl>{url} : QList<QUrl>{});
    }
}

TEST_F(RichLinks, ManualLinksOpenTheirPageInTheInstalledManual)
{
    struct Case
    {
        const char *name;
        QString link;
        QString page;      // relative to the box, empty for none
        QString fragment;
        QString warning;
    };
    // QUrl turns host names to lower case, so Software_Manual as a host arrives as software_manual
    // and must still lead to the folder as it is spelled on disk. The chunk id and the citation
    // key name no .html page and are found through the database row. Links of other schemes are
    // dropped without a message.
    const Case cases[] = {
        {"upper-case .HTML opens directly", "manual:///Software_Manual/intro.HTML#start",
         "inst/app/documentation/ENG/Software_Manual/intro.HTML", "start", {}},
        {"folder named as the host", "manual://Software_Manual/intro.HTML",
         "inst/app/documentation/ENG/Software_Manual/intro.HTML", "", {}},
        {"chunk host goes through the lookup", "manual://chunk/sw.wiring.1",
         "inst/app/documentation/ENG/Software_Manual/wiring.html", "terminals", {}},
        {"citation key", "manual:///Software_Manual/wiring",
         "inst/app/documentation/ENG/Software_Manual/wiring.html", "terminals", {}},
        {"missing topic", "manual://chunk/none", {}, {},
         "Unable to open this manual topic. The referenced section was not found."},
        {"other scheme", "ftp://example.invalid/x", {}, {}, {}},
        {"mail", "mailto:someone@example.invalid", {}, {}, {}},
    };
    for (const Case &c : cases) {
        UrlCapture capture;
        ModalAnswer answer(QMessageBox::Ok);
        openRichLink(nullptr, QUrl(c.link), scope);
        if (c.page.isEmpty()) {
            EXPECT_TRUE(capture.opened.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(capture.opened.size(), 1) << c.name;
            EXPECT_EQ(capture.opened.first().toLocalFile(), canonical(c.page)) << c.name;
            // toLocalFile() leaves out the fragment, so the anchor needs a check of its own.
            EXPECT_EQ(capture.opened.first().fragment(), c.fragment) << c.name;
        }
        EXPECT_EQ(answer.texts(), c.warning.isEmpty() ? QStringList() : QStringList{c.warning}) << c.name;
    }
}

TEST(RichLinkUrls, ManualUrlsNameTheirPageAndAnchor)
{
    struct Case
    {
        QString url;
        bool direct;
        QString page;
        QString anchor;
    };
    // The hosts chunk and citation are not part of the page, while another host, such as docs, is
    // its first folder. Escapes are undone twice: a%2520b.html becomes a%20b.html and then "a
    // b.html". An escaped # splits off the anchor too, so p.html%23frag gives p.html and frag. An
    // .htm page or a bare id is not direct and leaves both outputs empty.
    const Case cases[] = {
        {"manual://docs/intro.html", true, "docs/intro.html", ""},
        {"manual:///Software_Manual/intro.HTML", true, "Software_Manual/intro.HTML", ""},
        {"manual://chunk/a%2520b.html#x%2520y", true, "a b.html", "x y"},
        {"manual:///Hardware_Manual/io.htm", false, "", ""},
        {"manual://citation/p.html%23frag", true, "p.html", "frag"},
        {"manual://chunk/m.1", false, "", ""},
    };
    for (const Case &c : cases) {
        // Fresh strings for each case, so that a result left from the one before cannot pass for
        // this one's.
        QString page;
        QString anchor;
        EXPECT_EQ(parseManualUrl(QUrl(c.url), &page, &anchor), c.direct) << c.url.toStdString();
        EXPECT_EQ(page, c.page) << c.url.toStdString();
        EXPECT_EQ(anchor, c.anchor) << c.url.toStdString();
    }
}

} // namespace
