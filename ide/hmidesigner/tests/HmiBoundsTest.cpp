// What the designer takes in and sends out against the panel's bounds: the
// screens the runtime refuses, the files a screen is imported from, screen
// names that no file name holds, and the received screens whose ids or
// numbers the runtime would not read as they stand.
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include "HmiTransferSupport.h"

#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <app/FolderArchive.h>
#include <foundation/files/tests/FileFaults.h>
#include <frames/tests/ModalAnswerer.h>
#include <foundation/link/PlcFileInfo.h>
#include <hmi-schema/HmiPackBounds.h>
#include <online/link/PLCConnect.h>
#include <online/link/tests/SimulatorInstall.h>
#include <project/PLC_Project.h>
#include <project/ProjectIdentity.h>
#include <tavrel/editor/HmiCanvasView.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// The screen's file as the project's save writes it.
QByteArray savedScreen(const QString &projectFolder, const QString &screenId)
{
    return readText(projectFolder + QStringLiteral("/PLC_1/HMI/screens/") + screenId + QStringLiteral(".json"));
}

} // namespace

class HmiBoundsTest : public HmiDesignerFixture
{
protected:
    // The project reopened with Main received as those elements (no road of the designer makes a screen past
    // the panel's bounds): the reopened HMI's frame.
    HmiManagerFrame *reopenedWithMain(const QVector<HmiElement> &elements)
    {
        addScreen(QStringLiteral("Main"));
        if (!project->saveProject())
            return nullptr;
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 640, 400);
        document.elements = elements;
        writeText(temp.path() + QStringLiteral("/PLC_1/HMI/screens/Main.json"),
                  QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented));
        reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        ModalAnswerer boxes;
        if (!reopened->openProject(temp.path()))
            return nullptr;
        return qobject_cast<HmiManagerFrame *>(reopened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
    }
    std::unique_ptr<ProjectMag> reopened;
};

// A label whose text takes the screen's file past 16 MB: the designer makes no such screen and says why; one
// received opens read-only with the runtime's own reason, its pack (the simulation's and the download's) is
// refused before sending, and the runtime, given that pack, refuses that file for the same number of bytes.
TEST_F(HmiBoundsTest, AScreenThePanelRefusesIsNamedByValidationAndNeverSent)
{
    HmiElement label = testElement(QStringLiteral("label_1"), QStringLiteral("Label"), 8, 8);
    label.props.insert(QStringLiteral("text"), QString(int(Hmi::kMaxPackJsonBytes), QLatin1Char('x')));
    {
        ModalAnswerer boxes;
        EXPECT_EQ(editorWith({label}), nullptr);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("HMI|Not changed: the screen would hold ")))
            << boxes.texts.first().toStdString();
    }
    HmiManagerFrame *hmi = reopenedWithMain({label});
    ASSERT_NE(hmi, nullptr);
    ASSERT_TRUE(reopened->saveProject()) << "the save keeps what was received";
    const QByteArray file = savedScreen(temp.path(), QStringLiteral("Main"));
    ASSERT_GT(file.size(), Hmi::kMaxPackJsonBytes);
    const QString reason = QStringLiteral("%1 bytes, more than %2").arg(file.size()).arg(Hmi::kMaxPackJsonBytes);
    const QString told = QStringLiteral("Main.json: %1 bytes, more than the %2").arg(file.size()).arg(Hmi::kMaxPackJsonBytes);

    QString error;
    EXPECT_FALSE(hmi->preparePack(&error));
    EXPECT_TRUE(error.contains(told)) << error.toStdString();
    EXPECT_TRUE(hmi->preparedPack().isEmpty());

    // The runtime program's own load result of the same files.
    const QString zip = temp.path() + QStringLiteral("/HMI.zip");
    ASSERT_TRUE(zipFolder(temp.path() + QStringLiteral("/PLC_1/HMI"), zip));
    Panel panel(temp.path() + QStringLiteral("/panel"), readText(zip), freePort(), QByteArray(32, 'k'));
    ASSERT_TRUE(panel.ok);
    EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("Main.json refused: ") + reason) > 0; }))
        << readText(panel.log).right(2000).constData();
}

// Elements past the runtime's 50,000 of one screen: the designer makes no such
// screen, and a received screen of that many does not open.
TEST_F(HmiBoundsTest, AScreenOfMoreElementsThanThePanelShowsIsNamedAndNotOpened)
{
    QVector<HmiElement> many;
    for (int i = 0; i <= Hmi::kMaxScreenElements; ++i)
        many.append(testElement(QStringLiteral("lamp_%1").arg(i + 1), QStringLiteral("Lamp"), 0, 0, 8, 8));
    {
        ModalAnswerer boxes;
        EXPECT_EQ(editorWith(many), nullptr);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts.first(), QStringLiteral("HMI|Not changed: the screen would hold 50001 elements, more than "
                                                      "the 50000 the panel shows on one screen, past what the panel "
                                                      "reads of one screen (Main)."));
    }
    ASSERT_NE(reopenedWithMain(many), nullptr);
    ASSERT_TRUE(reopened->saveProject());

    auto reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    {
        ModalAnswerer boxes;
        reopened->openProject(temp.path());
        EXPECT_TRUE(boxes.texts.join('\n').contains(
            QStringLiteral("Main.json: 50001 elements, more than the 50000 the panel shows on one screen")))
            << boxes.texts.join('\n').toStdString();
    }
    auto *hmi = qobject_cast<HmiManagerFrame *>(reopened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
    ASSERT_NE(hmi, nullptr);
    QString error;
    EXPECT_FALSE(hmi->loadProject(temp.path(), &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("Main.json: 50001 elements, more than the 50000 the panel shows on one "
                                              "screen")))
        << error.toStdString();
}

// "Import screen" reads only a regular file within the panel's bound, opened
// without blocking: a FIFO with no writer, a link to /dev/zero, a file past
// 16 MB and a screen past 50,000 elements are refused with a message, and
// the window goes on.
TEST_F(HmiBoundsTest, ImportScreenRefusesSpecialFilesAndFilesPastTheBound)
{
    const QString fifo = temp.path() + QStringLiteral("/fifo.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = temp.path() + QStringLiteral("/zero.json");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString large = temp.path() + QStringLiteral("/large.json");
    writeText(large, R"({"screenId":"Large","elements":[]})" + QByteArray(int(Hmi::kMaxPackJsonBytes), ' '));
    QJsonArray elements;
    for (int i = 0; i <= Hmi::kMaxScreenElements; ++i)
        elements.append(QJsonObject{{"id", QStringLiteral("e%1").arg(i)}, {"type", "Lamp"}});
    const QString crowded = temp.path() + QStringLiteral("/crowded.json");
    writeText(crowded, QJsonDocument(QJsonObject{{"screenId", "Crowded"}, {"elements", elements}}).toJson());
    const QString good = temp.path() + QStringLiteral("/good.json");
    writeText(good, R"({"screenId":"Good","elements":[{"id":"lamp_1","type":"Lamp"}]})");
    const QString linkToGood = temp.path() + QStringLiteral("/link.json");
    ASSERT_TRUE(QFile::link(good, linkToGood));

    const struct
    {
        QString path;
        QString message; // the start of the warning; empty when the screen is imported
    } cases[] = {
        {fifo, QStringLiteral("Cannot read ") + fifo},
        {zero, QStringLiteral("Cannot read ") + zero},
        {large, QStringLiteral("Cannot read %1: %2 bytes, more than the %3 the panel reads of one file")
                    .arg(large).arg(QFileInfo(large).size()).arg(Hmi::kMaxPackJsonBytes)},
        {crowded, QStringLiteral("Cannot import %1: 50001 elements, more than the 50000 the panel shows on one screen")
                      .arg(crowded)},
        {good, QString()},
        {linkToGood, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const int screens = frame()->screenIds().size();
        DialogSteps steps({chooseFile(c.path)});
        frame()->importScreenTriggered();
        const QStringList &warnings = steps.answerer.texts;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
            EXPECT_EQ(frame()->screenIds().size(), screens + 1);
        } else {
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings.first().section(QLatin1Char('|'), 1).startsWith(c.message))
                << warnings.first().toStdString();
            EXPECT_EQ(frame()->screenIds().size(), screens);
        }
    }
}

// A screen id whose file and the save's temporary beside it fit no file name
// is refused at a rename as in the New screen window; the longest that fits saves.
TEST_F(HmiBoundsTest, AScreenIdTooLongForItsFileIsRefusedAtTheRename)
{
    const QString longest(227, QLatin1Char('s'));
    addScreen(QStringLiteral("Short"));
    QString error;
    EXPECT_FALSE(frame()->renameScreen(QStringLiteral("Short"), longest + QLatin1Char('s'), &error));
    EXPECT_EQ(error, QStringLiteral("The screen id is 228 bytes long; at most 227 bytes (UTF-8) fit the name of its file."));
    ASSERT_TRUE(frame()->renameScreen(QStringLiteral("Short"), longest, &error)) << error.toStdString();
    EXPECT_TRUE(project->saveProject());
    EXPECT_FALSE(savedScreen(temp.path(), longest).isEmpty());
}

// A received screen with ids the runtime tells apart in no case or drops, and
// with numbers no element field holds: the open names each.
TEST_F(HmiBoundsTest, AReceivedScreensSharedIdsBadIdsAndHugeNumbersAreNamedAtOpen)
{
    addScreen(QStringLiteral("Main"));
    ASSERT_TRUE(project->saveProject());
    QJsonArray elements = {
        QJsonObject{{"id", "lamp_1"}, {"type", "Lamp"}},
        QJsonObject{{"id", "LAMP_1"}, {"type", "Lamp"}},
        QJsonObject{{"id", "with\ttab"}, {"type", "Lamp"}},
        QJsonObject{{"id", "../up"}, {"type", "Lamp"}},
        QJsonObject{{"id", QString(300, QLatin1Char('l')) + QLatin1Char('-')}, {"type", "Lamp"}},
        QJsonObject{{"id", "wide"}, {"type", "Lamp"}, {"w", 1e308}, {"h", 9.9e18}},
    };
    writeText(temp.path() + QStringLiteral("/PLC_1/HMI/screens/Main.json"),
              QJsonDocument(QJsonObject{{"screenId", "Main"}, {"elements", elements}}).toJson());

    auto reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    ASSERT_TRUE(reopened->openProject(temp.path()));
    auto *hmi = qobject_cast<HmiManagerFrame *>(reopened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
    ASSERT_NE(hmi, nullptr);
    HmiScreenEditor *editor = hmi->openEditors().value(QStringLiteral("Main"));
    ASSERT_NE(editor, nullptr);
    const QStringList shown = editor->screenWarnings();
    for (const QString &expected :
         {QStringLiteral("Main: duplicate element id LAMP_1"),
          QStringLiteral("Main: element id \"with\\u0009tab\" is no valid id (letters, digits and _ only); the panel "
                         "drops the element"),
          QStringLiteral("Main: element id \"../up\" is no valid id (letters, digits and _ only); the panel drops the "
                         "element"),
          QStringLiteral("Main: element id \"%1… (301 characters)\" is no valid id (letters, digits and _ only); the "
                         "panel drops the element")
              .arg(QString(48, QLatin1Char('l'))),
          QStringLiteral("Main: NUM-001 element wide has w = 1e+308, no whole number from -2147483648 to 2147483647; it "
                         "reads as its default"),
          QStringLiteral("Main: NUM-001 element wide has h = 9.9e+18, no whole number from -2147483648 to 2147483647; "
                         "it reads as its default")})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString() << "\n" << shown.join('\n').toStdString();
}

// A save that the disk refuses says what the system said: a full disk (here
// a file size limit, which fails writes the same way) and a read-only folder.
TEST_F(HmiBoundsTest, AFailedSaveSaysWhyTheDiskRefusedIt)
{
    HmiElement label = testElement(QStringLiteral("label_1"), QStringLiteral("Label"), 8, 8);
    label.props.insert(QStringLiteral("text"), QString(200000, QLatin1Char('x')));
    editorWith({label});
    QString error;
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(frame()->saveProject(temp.path() + QStringLiteral("/full"), &error, true));
    }
    EXPECT_TRUE(error.endsWith(QStringLiteral(": File too large"))) << error.toStdString();

    // A disk that really fills up, at each size the save's files reach: the system's reason is told.
    for (const qint64 size : {qint64(4 * 1024), qint64(64 * 1024), qint64(160 * 1024), qint64(240 * 1024)}) {
        SCOPED_TRACE(size);
        SmallDisk disk(size);
        if (!disk.mounted())
            GTEST_SKIP() << "a disk of its own needs root";
        error.clear();
        EXPECT_FALSE(frame()->saveProject(disk.path(), &error, true));
        EXPECT_TRUE(error.endsWith(QStringLiteral(": No space left on device"))) << error.toStdString();
    }

    const QString folder = temp.path() + QStringLiteral("/readonly");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/PLC_1/HMI/screens")));
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.mounted())
        GTEST_SKIP() << "a read-only bind mount needs root";
    EXPECT_FALSE(frame()->saveProject(folder, &error, true));
    EXPECT_TRUE(error.contains(QStringLiteral("Read-only file system"))) << error.toStdString();
}

// Texts and numbers that no geometry field or drawn number holds, in a received screen: the open names each
// with the value it was given, and the element reads its default.
TEST_F(HmiBoundsTest, AReceivedScreensTextsForNumbersAreNamedAtOpen)
{
    addScreen(QStringLiteral("Main"));
    ASSERT_TRUE(project->saveProject());
    const struct
    {
        const char *key;
        QJsonValue value;
        bool prop;
        const char *shown;
    } cases[] = {{"x", "NaN", false, "\"NaN\""},   {"y", "inf", false, "\"inf\""},
                 {"w", "1e999", false, "\"1e999\""}, {"h", "12", false, "\"12\""},
                 {"z", true, false, "true"},        {"angle", "NaN", true, "\"NaN\""},
                 {"angle", "inf", true, "\"inf\""}, {"opacity", "1e999", true, "\"1e999\""},
                 {"opacity", QJsonArray{1}, true, "[1]"}};
    QJsonArray elements;
    for (const auto &c : cases) {
        QJsonObject element{{"id", QStringLiteral("lamp_%1").arg(elements.size() + 1)}, {"type", "Lamp"}};
        if (c.prop)
            element.insert("props", QJsonObject{{QLatin1String(c.key), c.value}});
        else
            element.insert(QLatin1String(c.key), c.value);
        elements.append(element);
    }
    // What reads stays unnamed: numbers, and texts of numbers where the drawing reads them.
    elements.append(QJsonObject{{"id", "fine"}, {"type", "Lamp"}, {"x", 8}, {"props", QJsonObject{{"angle", "45"}, {"opacity", 50}}}});
    writeText(temp.path() + QStringLiteral("/PLC_1/HMI/screens/Main.json"),
              QJsonDocument(QJsonObject{{"screenId", "Main"}, {"elements", elements}}).toJson());

    auto reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    ASSERT_TRUE(reopened->openProject(temp.path()));
    auto *hmi = qobject_cast<HmiManagerFrame *>(reopened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
    ASSERT_NE(hmi, nullptr);
    HmiScreenEditor *editor = hmi->openEditors().value(QStringLiteral("Main"));
    ASSERT_NE(editor, nullptr);
    const QStringList numbers = editor->screenWarnings().filter(QStringLiteral("NUM-001"));
    EXPECT_EQ(numbers.size(), int(std::size(cases))) << numbers.join('\n').toStdString();
    int n = 0;
    for (const auto &c : cases) {
        const QString expected = QStringLiteral("Main: NUM-001 element lamp_%1 has %2 = %3, ").arg(++n).arg(QLatin1String(c.key), QLatin1String(c.shown));
        EXPECT_EQ(numbers.filter(expected).size(), 1) << expected.toStdString() << "\n" << numbers.join('\n').toStdString();
    }

    // The assistant's write of a drawn number no number holds is answered with the same words (a text for a
    // geometry field it refuses outright).
    AiFrameContext upsert;
    upsert.upsert = true;
    HmiScreenEditor *own = frame()->openEditors().value(QStringLiteral("Main"));
    ASSERT_NE(own, nullptr);
    const AiFrameWriteResult written =
        own->aiWriteContent(R"({"elements":[{"id":"label_1","type":"Label","props":{"text":"Hi","angle":"inf"}}]})", upsert);
    ASSERT_TRUE(written.ok) << written.errorCode.toStdString() << written.message.toStdString();
    const QString warnings = QString::fromUtf8(QJsonDocument(written.data.value("warnings").toArray()).toJson());
    for (const char *named : {"Main: NUM-001 element label_1 has angle = \\\"inf\\\""})
        EXPECT_TRUE(warnings.contains(QLatin1String(named))) << named << "\n" << warnings.toStdString();
}

// Pictures that the pack zip stores as they are, past the 64 MiB the runtime takes in one transfer: the
// download says so with the sizes before anything is sent, and nothing is kept to send.
TEST_F(HmiBoundsTest, APackPastWhatTheRuntimeTakesInOneTransferIsRefusedBeforeSending)
{
    addScreen(QStringLiteral("Main"));
    addIncompressiblePicture(frame()->store, int(PackUploadInfo::MaxSize) + 1024 * 1024, 12345u);
    ModalAnswerer boxes;
    EXPECT_EQ(frame()->prepareDownloadData(), 0) << "a refused pack is no size";
    ASSERT_EQ(boxes.texts.size(), 1);
    const QRegularExpression told(QStringLiteral("^HMI\\|The panel would refuse the HMI: its pack is (\\d+) bytes as the "
                                                 "zip stores it, more than the 67108864 it takes in one transfer\\.$"));
    const QRegularExpressionMatch match = told.match(boxes.texts.first());
    ASSERT_TRUE(match.hasMatch()) << boxes.texts.first().toStdString();
    EXPECT_GT(match.captured(1).toLongLong(), qint64(PackUploadInfo::MaxSize));
    EXPECT_TRUE(frame()->preparedPack().isEmpty());
    // The PLC's download of its HMI row learns that it failed: nothing to send is no success here.
    EXPECT_EQ(frame()->downloadToDevice(), int(PLCConnect::Error));
}

// A received index listing one screen id twice, in two letter cases (two files on this disk): ids compare
// in no case, so the HMI opens read-only naming the twin, with the box every HMI that does not read whole
// gets, and the project's save leaves both files and the index as they were.
TEST_F(HmiBoundsTest, AReceivedIndexListingAnIdTwiceInTwoCasesOpensReadOnly)
{
    addScreen(QStringLiteral("Main"));
    ASSERT_TRUE(project->saveProject());
    const QString hmi = temp.path() + QStringLiteral("/PLC_1/HMI");
    QJsonObject index = QJsonDocument::fromJson(readText(hmi + QStringLiteral("/index.json"))).object();
    index.insert(QStringLiteral("screens"), QJsonArray{QJsonObject{{"screenId", "Main"}}, QJsonObject{{"screenId", "MAIN"}}});
    writeText(hmi + QStringLiteral("/index.json"), QJsonDocument(index).toJson());
    writeText(hmi + QStringLiteral("/screens/MAIN.json"), QJsonDocument(QJsonObject{{"screenId", "MAIN"}}).toJson());
    const QByteArray indexBytes = readText(hmi + QStringLiteral("/index.json"));
    const QByteArray second = readText(hmi + QStringLiteral("/screens/MAIN.json"));

    auto reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    ModalAnswerer boxes;
    ASSERT_TRUE(reopened->openProject(temp.path()));
    auto *shown = qobject_cast<HmiManagerFrame *>(reopened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
    ASSERT_NE(shown, nullptr);
    const QString named = QStringLiteral("Screen id 'MAIN' in index.json differs only in case from the screen 'Main'");
    EXPECT_TRUE(shown->readOnlyText().contains(named)) << shown->readOnlyText().toStdString();
    EXPECT_TRUE(boxes.texts.join('\n').contains(named)) << boxes.texts.join('\n').toStdString();
    QString error;
    EXPECT_FALSE(shown->loadProject(temp.path(), &error)) << "a reload does not answer that it read whole";
    EXPECT_EQ(error, named);
    EXPECT_EQ(shown->screenIds(), QStringList{QStringLiteral("Main")});
    EXPECT_TRUE(reopened->saveProject());
    EXPECT_EQ(readText(hmi + QStringLiteral("/index.json")), indexBytes);
    EXPECT_EQ(readText(hmi + QStringLiteral("/screens/MAIN.json")), second);
}

// A received index whose entry names a file that is no screen file, or the file another entry names: the
// open names it and shows the HMI read-only, and the save writes over neither that file nor the screen
// that lay at the entry's usual place. An entry naming a screen file of its own reads and saves there.
TEST_F(HmiBoundsTest, AReceivedIndexEntryNamingAnotherFileNeverWritesOverIt)
{
    QVector<HmiElement> two{testElement(QStringLiteral("lamp_1"), QStringLiteral("Lamp"), 0, 0),
                            testElement(QStringLiteral("lamp_2"), QStringLiteral("Lamp"), 40, 0)};
    editorWith(two);
    addScreen(QStringLiteral("Other"));
    ASSERT_TRUE(project->saveProject());
    const QString hmi = temp.path() + QStringLiteral("/PLC_1/HMI");
    const QByteArray savedIndex = readText(hmi + QStringLiteral("/index.json"));
    auto noScreenFile = [](const char *file) {
        return QStringLiteral("Screen 'Main' in index.json names the file %1, which is no screen file (a .json file of "
                              "its own in screens, templates, dialogs or the pack's folder)")
            .arg(QLatin1String(file));
    };
    const struct
    {
        const char *file;
        QString told; // the reason named at the open; empty when the entry reads
    } cases[] = {
        {"tags.json", noScreenFile("tags.json")},
        {"index.json", noScreenFile("index.json")},
        {"themes/default.json", noScreenFile("themes/default.json")},
        {"screens/sub/Main.json", noScreenFile("screens/sub/Main.json")},
        {"resources/Main.json", noScreenFile("resources/Main.json")},
        {"screens/Other.json", QStringLiteral("Screen 'Other' in index.json names the file screens/Other.json, which "
                                              "is the file of the screen 'Main'")},
        {"screens/Main_v2.json", QString()},
        {"Main_v2.json", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QJsonObject index = QJsonDocument::fromJson(savedIndex).object();
        index.insert(QStringLiteral("screens"),
                     QJsonArray{QJsonObject{{"screenId", "Main"}, {"file", QLatin1String(c.file)}},
                                QJsonObject{{"screenId", "Other"}, {"file", "screens/Other.json"}}});
        writeText(hmi + QStringLiteral("/index.json"), QJsonDocument(index).toJson());
        for (const char *copy : {"/screens/Main_v2.json", "/Main_v2.json"})
            writeText(hmi + QLatin1String(copy), readText(hmi + QStringLiteral("/screens/Main.json")));
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(hmi).entryList(QDir::Files))
            files.insert(name, readText(hmi + QLatin1Char('/') + name));
        for (const char *screen : {"screens/Main.json", "screens/Other.json", "screens/Main_v2.json"})
            files.insert(QLatin1String(screen), readText(hmi + QLatin1Char('/') + QLatin1String(screen)));

        auto reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        ModalAnswerer boxes;
        ASSERT_TRUE(reopened->openProject(temp.path()));
        auto *shown = qobject_cast<HmiManagerFrame *>(reopened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
        ASSERT_NE(shown, nullptr);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(shown->readOnlyText().isEmpty()) << shown->readOnlyText().toStdString();
            EXPECT_EQ(shown->screenDocument(QStringLiteral("Main")).elements.size(), 2);
            HmiScreenEditor *main = shown->openEditors().value(QStringLiteral("Main"));
            ASSERT_NE(main, nullptr);
            main->canvasView()->selectIds({QStringLiteral("lamp_1")});
            main->deleteItem();
            ASSERT_TRUE(reopened->saveProject());
            EXPECT_EQ(QJsonDocument::fromJson(readText(hmi + QLatin1Char('/') + QLatin1String(c.file)))
                          .object().value("elements").toArray().size(),
                      1)
                << "the screen is written where the index names it";
            EXPECT_EQ(readText(hmi + QStringLiteral("/screens/Main.json")), files.value("screens/Main.json"));
            continue;
        }
        EXPECT_TRUE(shown->readOnlyText().contains(c.told)) << shown->readOnlyText().toStdString();
        EXPECT_TRUE(boxes.texts.join('\n').contains(c.told)) << boxes.texts.join('\n').toStdString();
        EXPECT_TRUE(reopened->saveProject());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            EXPECT_EQ(readText(hmi + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();
    }
}

// The project's save onto a disk that fills up at each size the HMI's files reach: the box names the
// file and the system's reason, and the folder keeps what it held.
TEST_F(HmiBoundsTest, TheProjectsSaveOntoAFullDiskGivesTheSystemsReason)
{
    HmiElement label = testElement(QStringLiteral("label_1"), QStringLiteral("Label"), 8, 8);
    label.props.insert(QStringLiteral("text"), QString(200000, QLatin1Char('x')));
    editorWith({label});
    ASSERT_TRUE(project->saveProject());
    const QByteArray screen = savedScreen(temp.path(), QStringLiteral("Main"));
    const QByteArray projectFile = readText(temp.path() + QStringLiteral("/PRJ/Project.xml"));
    ASSERT_FALSE(projectFile.isEmpty());
    const QString markName = QLatin1Char('/') + ProjectIdentity::fileName();
    const QByteArray projectMark = readText(temp.path() + markName);
    ASSERT_FALSE(projectMark.isEmpty());
    const QRegularExpression told(QStringLiteral("^Save Project\\|The project could not be saved\\. The project folder "
                                                 "keeps its previous content\\.\\nCannot write %1/\\S+: No space left "
                                                 "on device$")
                                      .arg(QRegularExpression::escape(temp.path())));
    for (const qint64 size : {qint64(8 * 1024), qint64(64 * 1024), qint64(150 * 1024), qint64(230 * 1024)}) {
        SCOPED_TRACE(size);
        ModalAnswerer boxes;
        {
            SmallDisk disk(size, temp.path());
            if (!disk.mounted())
                GTEST_SKIP() << "a disk of its own needs root";
            // The disk mounted over the folder stands for the project's own, holding its mark and the project
            // file it saved last: a folder that holds no project, or another one, is one the project lost, which
            // a save refuses before it writes.
            ASSERT_TRUE(QDir().mkpath(temp.path() + QStringLiteral("/PRJ")));
            for (const auto &[name, bytes] : {std::pair(QStringLiteral("/PRJ/Project.xml"), projectFile),
                                              std::pair(markName, projectMark)}) {
                QFile file(temp.path() + name);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(bytes), bytes.size());
            }
            EXPECT_FALSE(project->saveProject());
        }
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(told.match(boxes.texts.first()).hasMatch()) << boxes.texts.first().toStdString();
        EXPECT_EQ(savedScreen(temp.path(), QStringLiteral("Main")), screen);
    }
}

// A received screen read from the file a new screen's id would make: the new screen takes a file of its
// own, and the save writes each where its index entry names it.
TEST_F(HmiBoundsTest, ANewScreenNeverTakesTheFileAReceivedEntryNames)
{
    editorWith({testElement(QStringLiteral("lamp_1"), QStringLiteral("Lamp"), 0, 0)});
    ASSERT_TRUE(project->saveProject());
    const QString hmi = temp.path() + QStringLiteral("/PLC_1/HMI");
    QJsonObject index = QJsonDocument::fromJson(readText(hmi + QStringLiteral("/index.json"))).object();
    index.insert(QStringLiteral("screens"), QJsonArray{QJsonObject{{"screenId", "Main"}, {"file", "screens/Extra.json"}}});
    writeText(hmi + QStringLiteral("/index.json"), QJsonDocument(index).toJson());
    ASSERT_TRUE(QFile::rename(hmi + QStringLiteral("/screens/Main.json"), hmi + QStringLiteral("/screens/Extra.json")));

    auto reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    ASSERT_TRUE(reopened->openProject(temp.path()));
    auto *shown = qobject_cast<HmiManagerFrame *>(reopened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->readOnlyText().isEmpty()) << shown->readOnlyText().toStdString();
    HmiDocument extra = HmiDocument::makeEmpty(QStringLiteral("Extra"), 640, 400);
    extra.elements = {testElement(QStringLiteral("lamp_1"), QStringLiteral("Lamp"), 0, 0),
                      testElement(QStringLiteral("lamp_2"), QStringLiteral("Lamp"), 40, 0)};
    ASSERT_NE(shown->createScreenEditor(QStringLiteral("Extra"), extra, true), nullptr);
    EXPECT_EQ(shown->store.index().fileForScreen(QStringLiteral("Main")), QStringLiteral("screens/Extra.json"));
    EXPECT_EQ(shown->store.index().fileForScreen(QStringLiteral("Extra")), QStringLiteral("screens/Extra_2.json"));
    ASSERT_TRUE(reopened->saveProject());
    auto elementsIn = [&hmi](const char *file) {
        return QJsonDocument::fromJson(readText(hmi + QLatin1Char('/') + QLatin1String(file)))
            .object().value("elements").toArray().size();
    };
    EXPECT_EQ(elementsIn("screens/Extra.json"), 1) << "Main stays where its entry names it";
    EXPECT_EQ(elementsIn("screens/Extra_2.json"), 2);
}
