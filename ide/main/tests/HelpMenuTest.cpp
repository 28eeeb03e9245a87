/*
 * Exercises the build details shortcut, the updater start, the version texts, the About box and
 * the rotation of project backups. Modal boxes hold up the code that opens them, so a polling
 * closer or a modal handler is set up before the action and records the texts for checking
 * afterwards. Time is simulated for the shortcut, and a small script stands in for the updater.
 * The application version and the updater's program folder are shared by the whole process, so the
 * tests that change them put them back at their end.
 */
#include <main/BuildDetailsKeyFilter.h>
#include <main/MainWindow.h>
#include <main/ModuleVersion.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <frames/tests/ModalAnswerer.h>
#include <main/OnlineUpdateCheck.h>
#include <main/ProjectBackups.h>

#include "Screenshot.h"

#include <TavrelBuildId.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Closes every message box that comes up while it lives and keeps "title|text".
struct BoxCloser
{
    // The box's own event loop keeps the timer firing, which is how a box can be closed while the
    // code that opened it still waits. The connection ends with the timer, so the captured pointer
    // does not outlive the object.
    BoxCloser()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            // The cast gives null when no modal widget is up or when it is not a message box;
            // other dialogs are left open.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts.append(box->windowTitle() + "|" + box->text());
                box->close();
            }
        });
        poll.start(10);
    }
    QTimer poll;
    QStringList texts;
};

// Hands the event straight to the filter, so neither focus nor event delivery plays a part. Events
// made here are not auto-repeats.
void key(BuildDetailsKeyFilter &filter, QEvent::Type type, int code)
{
    QKeyEvent event(type, code, Qt::NoModifier);
    filter.eventFilter(nullptr, &event);
}

} // namespace

TEST(HelpMenu, BuildDetailsNeedPAndF6TogetherOrClose)
{
    QWidget box;
    // Simulated time in milliseconds. It runs on from case to case without a reset, which is
    // harmless because each case has a new filter and differences are what count.
    qint64 now = 1000000;
    struct Step
    {
        QEvent::Type type;
        int key;
        // Added to the clock before the event is sent, so it is the time since the previous step.
        qint64 advance;
    };
    const Step P{QEvent::KeyPress, Qt::Key_P, 0}, F6{QEvent::KeyPress, Qt::Key_F6, 0};
    const Step releaseP{QEvent::KeyRelease, Qt::Key_P, 0}, releaseF6{QEvent::KeyRelease, Qt::Key_F6, 0};
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        int shown;
    };
    // The accepted gap is pinned between two rows: F6 at 1000000 and P at 1001200 show the box, P
    // at 1001200 and F6 at 1002700 do not. In both timed rows the first key is released before the
    // second goes down, so the box cannot come from two keys held together.
    const Case cases[] = {
        {"P held, then F6", {P, F6}, 1},
        {"F6, released, P within 1200 ms", {F6, releaseF6, {QEvent::KeyPress, Qt::Key_P, 1200}}, 1},
        {"1500 ms apart", {P, releaseP, {QEvent::KeyPress, Qt::Key_F6, 1500}}, 0},
        {"another key", {{QEvent::KeyPress, Qt::Key_Q, 0}, F6}, 0},
    };
    for (const Case &c : cases) {
        BuildDetailsKeyFilter filter(&box, "Publish Version: x");
        // Captured by reference, so raising the variable moves the filter's time too.
        filter.setClock([&] { return now; });
        // Has to be running before the first key, since the box's text is expected right after the
        // last step, with no event processing in between.
        BoxCloser closer;
        for (const Step &step : c.steps) {
            now += step.advance;
            key(filter, step.type, step.key);
        }
        EXPECT_EQ(filter.shownCount(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(closer.texts.value(0), "Build details|Publish Version: x") << c.name;
        }
    }
    // An auto-repeated press does not move the time of its key.
    BuildDetailsKeyFilter filter(&box, "x");
    filter.setClock([&] { return now; });
    key(filter, QEvent::KeyPress, Qt::Key_P);
    key(filter, QEvent::KeyRelease, Qt::Key_P);
    now += 1500;
    // The last argument marks the press as an auto-repeat. It arrives 1500 ms after the real press
    // and at the same moment as F6: if it counted as a new press the gap would be 0 and the box
    // would show, while measured from the real press it is 1500.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QString(), true);
    filter.eventFilter(nullptr, &repeat);
    key(filter, QEvent::KeyPress, Qt::Key_F6);
    EXPECT_EQ(filter.shownCount(), 0);
}

TEST(HelpMenu, TheUpdaterIsTheInstalledMaintenanceProgram)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is still empty, so the first attempt below has no program to find.
    OnlineUpdate::setProgramFolder(folder.path());
    MainWindow window;
    {
        BoxCloser closer;
        EXPECT_FALSE(window.startUpdater("Online Update"));
        EXPECT_EQ(closer.texts, QStringList{"Online Update|Cannot find QuorvantisMaintenance.exe.\nOnline update "
                                            "requires an official installer build."});
    }
    const QString record = folder.path() + "/arguments.txt";
    QFile stub(folder.path() + "/QuorvantisMaintenance.exe");
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    // The stub writes its arguments one per line to a .part file and then renames it, so the
    // record appears under its final name with its content complete. arg() fills in each %1 with
    // the same path.
    stub.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n").arg(record).toUtf8());
    // Closing flushes the script and ends the write access, which could otherwise keep the system
    // from running it.
    stub.close();
    // A newly written file has no execute permission, and the start would fail without it.
    stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        BoxCloser closer;
        EXPECT_TRUE(window.startUpdater("Online Update"));
        EXPECT_EQ(closer.texts.size(), 1);
    }
    {
        // The updater queued a quit. It must end a loop of its own: a quit with no loop running
        // would make every later exec() in this program return at once.
        QTimer guard;
        // Ends the loop after 30 seconds should the expected quit not arrive, so the test fails or
        // goes on instead of hanging.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
        guard.start(30000);
        QCoreApplication::exec();
    }
    // The stub is a separate process and may still be running when the loop ends, hence the wait
    // for its record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 20000));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The record ends with a newline, so the split leaves an empty last part, which is skipped.
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"--update", "--install-dir", QDir(folder.path()).absolutePath()}));
    // Undoes the folder set above, which would otherwise point later tests at a deleted temporary
    // folder.
    OnlineUpdate::setProgramFolder(QString());
}

// The running version carries the branch prefix main_, the server's 1.0.6.202701010000 does not;
// the shown text is the server's number with that prefix put in front.
TEST(HelpMenu, ServerVersionIsShownInTheLocalBranch)
{
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("main_1.0.5.202611101817");
    UpdateCheckResult result;
    result.endpoint = resolveUpdateEndpoint("main_1.0.5.202611101817", "https://u.example");
    result.serverVersion = "1.0.6.202701010000";
    EXPECT_EQ(MainWindow::serverVersionDisplayText(result), "main_1.0.6.202701010000");
    QCoreApplication::setApplicationVersion(saved);
}

TEST(ProjectBackups, TheTenNewestStayAndOtherFilesAreLeftAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A failed assertion inside the lambda leaves the lambda alone, not the test; a file that
    // could not be made then shows in the counts below.
    auto touch = [&](const QString &name) {
        QFile file(folder.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // Makes 13 backups dated 10 to 22 December. The ten newest are the 13th to the 22nd, so the
    // 10th, 11th and 12th are deleted; with the three other files, 13 remain.
    for (int i = 10; i < 23; ++i)
        touch(QString("backup_202612%1_120000.QvProjzip").arg(i));
    // Each name misses the pattern in one way: no date, another extension, a capital B. The two
    // dated ones are older than the real backups, so a looser match would delete them first.
    for (const char *other : {"notes.QvProjzip", "backup_20261201_000000.zip", "Backup_20200101_000000.QvProjzip"})
        touch(other);
    const QStringList deleted = rotateProjectBackups(folder.path());
    EXPECT_EQ(deleted.size(), 3);
    QStringList left = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left.size(), 13);
    EXPECT_TRUE(left.contains("backup_20261213_120000.QvProjzip"));
    EXPECT_FALSE(left.contains("backup_20261212_120000.QvProjzip"));
    for (const char *other : {"notes.QvProjzip", "backup_20261201_000000.zip", "Backup_20200101_000000.QvProjzip"})
        EXPECT_TRUE(left.contains(other)) << other;
}


TEST(HelpMenu, ModuleLinesJoinTheBuildDetailsSorted)
{
    struct Case
    {
        const char *name;
        QStringList plugins;
        // Stands for the symbols the libraries export; a name not listed is looked up as null,
        // like a library without that function.
        QMap<QString, const char *> exported;
        QString details;
    };
    const QString head = "Publish Version: 1.0.5\nBuild Info: main_abc_1";
    // With no line to list, the Modules heading is left out as well. The last case also shows that
    // texts are trimmed and that sorting is case-sensitive: Ferrule, Tavrel, murrelet, tarnlink,
    // capitals before small letters.
    const QList<Case> cases = {
        {"nothing reports a version", {}, {}, head},
        {"blank texts count as none", {}, {{"ModuleGetGit", "  "}, {"MurreletGetVersion", ""}}, head},
        {"plug-ins and both libraries, sorted",
         {"tarnlink_QV110.so Version 2.1", "Ferrule.so Version 1.0"},
         {{"ModuleGetGit", " main_f00d_0 "}, {"MurreletGetVersion", "0.9"}},
         head + "\nModules:\nFerrule.so Version 1.0\nTavrel.dll Version main_f00d_0\nmurrelet.dll Version 0.9\n"
                "tarnlink_QV110.so Version 2.1"},
    };
    for (const Case &c : cases) {
        const auto lookup = [&c](const char *name) -> const char * { return c.exported.value(name, nullptr); };
        EXPECT_EQ(buildDetailsText("1.0.5", "main_abc_1", aboutModuleLines(c.plugins, lookup)), c.details) << c.name;
    }
}

// The program exports a ModuleGetVersion of its own: each library loaded here still answers
// with its own build identifier, not the program's.
TEST(HelpMenu, EachLoadedLibraryReportsItsOwnBuildIdentifier)
{
    // Tavrel and murrelet are loaded in this program.
    const QStringList ownLines = {QStringLiteral("Tavrel.dll Version " TAVREL_BUILD_ID),
                                  QStringLiteral("murrelet.dll Version development_8356627_none")};
    // Were both identifiers equal, an answer taken from the program's own function would pass
    // unnoticed, so the comparison below would prove nothing.
    ASSERT_STRNE(TAVREL_BUILD_ID, ModuleGetVersion()) << "the library and the program must differ here";
    EXPECT_EQ(aboutModuleLines({}, loadedModuleSymbols()).join('\n').toStdString(), ownLines.join('\n').toStdString());
}

TEST(HelpMenu, TheAboutBoxShowsTheMakerAndPAndF6ShowTheBuildDetails)
{
    MainWindow window;
    QString title, text, details;
    // Starts as a value other than the expected one, so an About box that never came up fails the
    // check.
    Qt::TextFormat format = Qt::PlainText;
    bool hasIcon = false;
    // Called once for the About box and again for the details box opened from it. The object name
    // tells them apart, and the texts are copied because the boxes are gone when the checks run.
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        if (box->objectName() != QLatin1String("AboutBox")) {
            details = box->text();
            box->close();
            return;
        }
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        hasIcon = !box->iconPixmap().isNull();
        saveScreenshot(*box, "about-box.png");
        // The keys go in after this handler returns, so the details box opens in a loop of its own.
        QTimer::singleShot(0, box, [box] {
            // P stays down while F6 is pressed, the held-together case of the filter. The About
            // box is closed last, after the details box has been read, and that lets trigger()
            // below return.
            QTest::keyPress(box, Qt::Key_P);
            QTest::keyPress(box, Qt::Key_F6);
            QTest::keyRelease(box, Qt::Key_F6);
            QTest::keyRelease(box, Qt::Key_P);
            box->close();
        });
    });
    window.findChild<QAction *>(QStringLiteral("actionAbout"))->trigger();
    const QString name = QCoreApplication::applicationName();
    EXPECT_EQ(title, "About " + name);
    EXPECT_EQ(format, Qt::RichText);
    EXPECT_TRUE(hasIcon);
    // The box shows rich text, so the name is expected escaped; a character such as & would
    // otherwise be read as markup.
    EXPECT_TRUE(text.startsWith("<p><b>" + name.toHtmlEscaped() + "</b></p><p>Company: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Website: <a href=\"https://www.quorvantis.com\">https://www.quorvantis.com</a><br/>"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("Publish Version: " + QCoreApplication::applicationVersion().toHtmlEscaped() + "</p>"));
    // The expected text comes from the same helpers, so this checks that the box is given the
    // running version, the program's identifier and the loaded modules; the layout itself is
    // checked by the sorted-lines test.
    EXPECT_EQ(details, buildDetailsText(QCoreApplication::applicationVersion(), QString::fromLatin1(ModuleGetVersion()),
                                        aboutModuleLines(fieldbusModuleVersionLines(), loadedModuleSymbols())));
    EXPECT_TRUE(details.contains("\nModules:\nTavrel.dll Version " TAVREL_BUILD_ID)) << details.toStdString();
}
