/*
 * Checks how help topics are turned into files below a documentation folder and how those files
 * are handed to the system. Each test works on pages written to a temporary directory, with the
 * file URL scheme routed to a recorder so that no browser starts. One test runs a table of topic
 * strings through normalising and resolving; the other opens pages and reads the message boxes
 * that failures raise. The launcher's root, the LANGUAGE parameter and the URL handler outlive a
 * test, so SetUp sets them and TearDown puts them back.
 */
#include <app/Global.h>
#include <app/LocalHelpLauncher.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the URLs the launcher hands to the system instead of a browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by name through the meta-object system: the name has to match the string given to
    // setUrlHandler, and it has to stay a slot taking one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

class HelpLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = temp.path() + "/documentation";
        // The uneven spread matters: intro.html exists only in English, wiring.html only in
        // Chinese, and the Chinese side has no home page at all.
        for (const char *page : {"ENG/Software_Manual/Home_Page.html", "ENG/Software_Manual/intro.html",
                                 "ENG/Hardware_Manual/Home_Page.html", "CN/Hardware_Manual/wiring.html",
                                 "ENG/Software_Manual/notes.txt"})
            write(root + "/" + page);
        // This file really exists, so a refusal to open it comes from its place and not from its
        // absence.
        write(temp.path() + "/outside.html");
        // The link lies inside the documentation but its target does not, which tells a check of
        // the real path from a check of the spelling.
        QFile::link(temp.path() + "/outside.html", root + "/ENG/Software_Manual/link.html");
        LocalHelpLauncher::setDocumentationRoot(root);
        language = Global::instance()->params.item("LANGUAGE");
        saved = language->value;
        language->value = 0;
        QDesktopServices::setUrlHandler("file", &recorder, "open");
    }
    void TearDown() override
    {
        // The handler points at the recorder, which is destroyed with the fixture, so it is
        // removed first.
        QDesktopServices::unsetUrlHandler("file");
        language->value = saved;
        LocalHelpLauncher::setDocumentationRoot(QString());
    }
    static void write(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed assertion leaves only this function; SetUp goes on with the next file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
    }
    // A modal box blocks inside run(), so the box is read from a timer that fires in the box's own
    // event loop. Each box adds one "title|text" entry; a run without a box gives an empty list.
    static QStringList boxTexts(const std::function<void()> &run)
    {
        QStringList texts;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts.append(box->windowTitle() + "|" + box->text());
                // Ends the box's event loop; without it run() would never return.
                box->close();
            }
        });
        poll.start(10);
        run();
        return texts;
    }

    QTemporaryDir temp;
    QString root;
    GlobalParamItem *language = nullptr;
    QVariant saved;
    UrlRecorder recorder;
};

} // namespace

TEST_F(HelpLauncherTest, TopicsNormaliseAndResolveInsideTheDocumentation)
{
    struct Case
    {
        const char *topic;
        const char *normalized;
        const char *resolved;  // below the documentation folder; empty: not found
    };
    // Folder names are dropped when a language leads them, in either slash style and any case:
    // "eng\software_manual\intro.html" becomes "intro.html". A leading manual folder without a
    // language stays. "wiring.html" is found on the Chinese side although the language is English.
    const Case cases[] = {
        {"eng\\software_manual\\intro.html", "intro.html", "ENG/Software_Manual/intro.html"},
        {"  /intro.html ", "intro.html", "ENG/Software_Manual/intro.html"},
        {"documentation/EN/Software_Manual/intro.html", "intro.html", "ENG/Software_Manual/intro.html"},
        {"EN/wiring.html", "wiring.html", "CN/Hardware_Manual/wiring.html"},
        {"wiring.html", "wiring.html", "CN/Hardware_Manual/wiring.html"},
        {"Software_Manual/missing.html", "Software_Manual/missing.html", ""},
        {"#only-anchor", "", ""},
        // Nothing outside the documentation folder and nothing but HTML pages.
        {"../../outside.html", "../../outside.html", ""},
        {"Software_Manual/../../../outside.html", "Software_Manual/../../../outside.html", ""},
        {"Software_Manual/link.html", "Software_Manual/link.html", ""},
        {"Software_Manual/notes.txt", "Software_Manual/notes.txt", ""},
    };
    for (const Case &c : cases) {
        QString anchor;
        EXPECT_EQ(LocalHelpLauncher::normalizeTopic(c.topic, &anchor), c.normalized) << c.topic;
        const QString resolved = LocalHelpLauncher::resolveTopic(c.topic, &anchor);
        // Both sides are canonical paths, as the temporary directory may itself be reached through
        // a link. canonicalFilePath returns an empty string for a missing file, so a page named in
        // a row must also be written in SetUp.
        const QString expected = *c.resolved ? QFileInfo(root + "/" + c.resolved).canonicalFilePath() : QString();
        EXPECT_EQ(resolved, expected) << c.topic;
    }
}

TEST_F(HelpLauncherTest, AnchorsAndMessages)
{
    // An anchor passed as an argument wins over the one in the topic and is trimmed; an empty
    // argument leaves the topic's anchor in force.
    EXPECT_TRUE(LocalHelpLauncher::openTopic(nullptr, "intro.html#from-topic", " explicit "));
    EXPECT_TRUE(LocalHelpLauncher::openTopic(nullptr, "intro.html#from-topic", ""));
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened.at(0).fragment(), "explicit");
    EXPECT_EQ(recorder.opened.at(1).fragment(), "from-topic");
    EXPECT_EQ(recorder.opened.at(1).toLocalFile(), QFileInfo(root + "/ENG/Software_Manual/intro.html").canonicalFilePath());

    // A topic of nothing but an anchor normalises to an empty name, so no page is found.
    EXPECT_EQ(boxTexts([] { EXPECT_FALSE(LocalHelpLauncher::openTopic(nullptr, "#x", "")); }),
              QStringList{"Help|Unable to locate this topic in the help documentation."});
    EXPECT_EQ(boxTexts([] { EXPECT_FALSE(LocalHelpLauncher::openFile(nullptr, "", "")); }),
              QStringList{"Help|Failed to open help documentation:\n(empty path)"});
    const QString outside = temp.path() + "/outside.html";
    EXPECT_EQ(boxTexts([&] { EXPECT_FALSE(LocalHelpLauncher::openFile(nullptr, outside, "")); }),
              QStringList{"Help|Failed to open help documentation:\n" + outside});

    EXPECT_TRUE(LocalHelpLauncher::openHardwareManual(nullptr));
    // The English software home page exists, yet it is not used in place of the Chinese one: the
    // message names the path that was tried.
    language->value = 1;
    EXPECT_EQ(boxTexts([] { EXPECT_FALSE(LocalHelpLauncher::openSoftwareManual(nullptr)); }),
              QStringList{"Help|No manual is installed. Its home page is looked for at:\n" + root
                          + "/CN/Software_Manual/Home_Page.html\nA manual installed there opens from the Help menu."});
    // Two topics and the hardware manual; the failed calls handed nothing to the system.
    EXPECT_EQ(recorder.opened.size(), 3);
}

#include "HelpLauncherTest.moc"
