// Renames that reach across the HMI project (a screen, a template, a picture, a tag) through the
// designer's own commands: each is one undo step of the project, undone whole from any editor it
// reached, and made whole or refused when a file it writes would pass what the panel reads.
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <frames/tests/ModalAnswerer.h>
#include <hmi-schema/HmiPackBounds.h>
#include <project/PLC_Project.h>
#include <tavrel/editor/HmiCanvasView.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include <memory>

namespace {

const QString kPicture = QStringLiteral("resources/a.png");

HmiElement image(int n, const QString &src)
{
    HmiElement element = testElement(QStringLiteral("image_%1").arg(n), QStringLiteral("Image"), n % 40 * 16,
                                     n / 40 % 25 * 16, 16, 16, n);
    element.props.insert(QStringLiteral("src"), src);
    return element;
}

HmiElement boundNumeric(int n, const QString &var)
{
    HmiElement element = testElement(QStringLiteral("numeric_%1").arg(n), QStringLiteral("Numeric"), n % 40 * 16,
                                     n / 40 % 25 * 16, 16, 16, n);
    element.bindings.append({QStringLiteral("value"), var, QString(), QString()});
    return element;
}

QByteArray fileOf(const HmiDocument &document)
{
    return QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented);
}

// The document with a label whose text brings its file to `margin` bytes under what the panel reads.
HmiDocument nearTheBound(HmiDocument document, qint64 margin)
{
    HmiElement pad = testElement(QStringLiteral("pad"), QStringLiteral("Label"), 0, 460, 40, 16, 0);
    pad.props.insert(QStringLiteral("text"), QString());
    document.elements.append(pad);
    const qint64 size = fileOf(document).size();
    document.elements.last().props.insert(QStringLiteral("text"),
                                          QString(int(Hmi::kMaxPackJsonBytes - margin - size), QLatin1Char('x')));
    return document;
}

int elementsShowing(const HmiDocument &document, const QString &src)
{
    int count = 0;
    for (const HmiElement &element : document.elements)
        count += element.propString(QStringLiteral("src")) == src ? 1 : 0;
    return count;
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The button of the editor's tool bar whose text starts so (Undo, Redo, ...), pressed.
void pressToolButton(HmiScreenEditor *editor, const QString &start)
{
    for (QWidget *bar : editor->toolBars()) {
        for (QAction *action : bar->actions()) {
            if (action->text().startsWith(start)) {
                action->trigger();
                settle();
                return;
            }
        }
    }
    ADD_FAILURE() << "no " << start.toStdString() << " button";
}

void pressKey(HmiScreenEditor *editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(editor->canvasView(), key, modifiers);
    settle();
}

} // namespace

class HmiProjectRenameTest : public HmiDesignerFixture
{
protected:
    QString root() const { return plc->name + QStringLiteral("/HMI"); }
    // A screen at the panel's bound is not drawn: its long label would take the window's time.
    HmiScreenEditor *shown(const HmiDocument &document, bool drawn = true)
    {
        HmiScreenEditor *editor = frame()->createScreenEditor(document.screenId, document, true);
        EXPECT_NE(editor, nullptr) << document.screenId.toStdString();
        if (editor && drawn) {
            editor->resize(1000, 700);
            editor->show();
        }
        settle();
        return editor;
    }
    HmiDocument screenOf(const QString &id, const QVector<HmiElement> &elements) const
    {
        HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
        document.elements = elements;
        return document;
    }
    // A screen of 100 Images of one picture, 99 bytes under the bound: renaming the picture to a longer name
    // grows it past.
    void showPicturesNearTheBound()
    {
        hmiTestContent(frame()->store).assets.insert(kPicture, pngBytes());
        QVector<HmiElement> images;
        for (int n = 1; n <= 100; ++n)
            images.append(image(n, kPicture));
        shown(nearTheBound(screenOf(QStringLiteral("Pictures"), images), 99), false);
    }
};

// The assistant renames a picture 200 elements of Main and 10 of Other show, after a move in Main: one
// step of the project. The Undo button of Other takes the whole rename back (the file and all 210
// elements), Main's Redo brings it again, and two Undo of Main take it back and then the move; the save
// writes the picture under the name the elements show.
TEST_F(HmiProjectRenameTest, TheAssistantsPictureRenameIsOneUndoStepOfTheProject)
{
    HmiManagerFrame *f = frame();
    hmiTestContent(f->store).assets.insert(kPicture, pngBytes());
    QVector<HmiElement> many;
    for (int n = 1; n <= 200; ++n)
        many.append(image(n, kPicture));
    QVector<HmiElement> few;
    for (int n = 1; n <= 10; ++n)
        few.append(image(n, kPicture));
    HmiScreenEditor *main = shown(screenOf(QStringLiteral("Main"), many));
    HmiScreenEditor *other = shown(screenOf(QStringLiteral("Other"), few));
    ASSERT_TRUE(main && other);
    main->canvasView()->selectIds({QStringLiteral("image_1")});
    const int movedTo = main->currentDocument().elements.first().x + 1;
    pressKey(main, Qt::Key_Right);
    ASSERT_EQ(main->currentDocument().elements.first().x, movedTo);

    const AiFrameRenameResult renamed = project->renameByPath(root() + QStringLiteral("/") + kPicture, "b");
    ASSERT_TRUE(renamed.ok) << renamed.errorCode.toStdString() << renamed.message.toStdString();
    const QString now = QStringLiteral("resources/b.png");
    EXPECT_EQ(renamed.details.value("refs_updated").toInt(), 210);
    EXPECT_EQ(historyOf(main).undoText(), QStringLiteral("Rename picture"));
    EXPECT_EQ(historyOf(other).undoText(), QStringLiteral("Rename picture"));

    struct Stand
    {
        const char *name;
        QString picture;
    };
    auto expectStands = [&](const Stand &stand) {
        SCOPED_TRACE(stand.name);
        EXPECT_EQ(elementsShowing(main->currentDocument(), stand.picture), 200);
        EXPECT_EQ(elementsShowing(other->currentDocument(), stand.picture), 10);
        EXPECT_EQ(elementsShowing(f->screenDocument(QStringLiteral("Main")), stand.picture), 200);
        EXPECT_TRUE(f->store.assets().contains(stand.picture));
        EXPECT_EQ(f->store.assets().size(), 1);
        EXPECT_EQ(main->currentDocument().elements.first().x, movedTo) << "the move before the rename stays";
    };
    expectStands({"renamed", now});
    pressToolButton(other, QStringLiteral("Undo"));
    expectStands({"undone from the other screen", kPicture});
    EXPECT_EQ(historyOf(main).redoText(), QStringLiteral("Rename picture"));
    pressToolButton(main, QStringLiteral("Redo"));
    expectStands({"redone from the first screen", now});
    pressToolButton(main, QStringLiteral("Undo"));
    expectStands({"undone from the first screen", kPicture});
    pressToolButton(main, QStringLiteral("Undo"));
    EXPECT_EQ(main->currentDocument().elements.first().x, movedTo - 1) << "the next undo is the move's";
    EXPECT_EQ(elementsShowing(main->currentDocument(), kPicture), 200);

    ASSERT_TRUE(project->saveProject());
    const QString hmi = temp.path() + QStringLiteral("/PLC_1/HMI/");
    EXPECT_TRUE(QFile::exists(hmi + kPicture));
    EXPECT_FALSE(QFile::exists(hmi + now));
    QFile saved(hmi + QStringLiteral("screens/Other.json"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains(kPicture.toUtf8()));
}

// A template renamed from the tree while a page uses it, then Undo in that page: the template, its
// index entry, the default template and the page all name the old id again, and nothing names a
// template that is gone.
TEST_F(HmiProjectRenameTest, ATemplateRenamedFromTheTreeIsUndoneWholeInAPageThatUsesIt)
{
    HmiManagerFrame *f = frame();
    ASSERT_NE(f->createTemplateScreen(QStringLiteral("Shell"), HmiDocument(), true), nullptr);
    HmiDocument page = screenOf(QStringLiteral("Main"), {image(1, QString())});
    page.templateScreenId = QStringLiteral("Shell");
    HmiScreenEditor *main = shown(page);
    ASSERT_NE(main, nullptr);
    {
        DialogSteps steps({answerInput(QStringLiteral("Frame"))});
        treeMenu(f, QStringLiteral("Shell"), QStringLiteral("Rename"));
        EXPECT_EQ(steps.answerer.texts, QStringList());
    }
    ASSERT_TRUE(f->openEditors().contains(QStringLiteral("Frame")));
    EXPECT_EQ(main->currentDocument().templateScreenId, QStringLiteral("Frame"));
    EXPECT_EQ(f->store.runtime().templateScreenId, QStringLiteral("Frame"));
    EXPECT_EQ(historyOf(main).undoText(), QStringLiteral("Rename screen"));

    pressToolButton(main, QStringLiteral("Undo"));
    EXPECT_EQ(main->currentDocument().templateScreenId, QStringLiteral("Shell"));
    EXPECT_EQ(f->store.runtime().templateScreenId, QStringLiteral("Shell"));
    EXPECT_EQ(f->store.index().fileForScreen(QStringLiteral("Shell")), QStringLiteral("templates/Shell.json"));
    EXPECT_LT(f->store.index().indexOfScreen(QStringLiteral("Frame")), 0);
    ASSERT_TRUE(f->openEditors().contains(QStringLiteral("Shell")));
    EXPECT_FALSE(f->openEditors().contains(QStringLiteral("Frame")));
    EXPECT_EQ(f->openEditors().value(QStringLiteral("Shell"))->currentDocument().screenId, QStringLiteral("Shell"));
    EXPECT_EQ(editorsApartFromProject(f), QString()) << "every open screen is written";
    for (const QString &warning : f->validationWarnings(QString()))
        EXPECT_FALSE(warning.contains(QStringLiteral("Frame"))) << warning.toStdString();

    pressToolButton(f->openEditors().value(QStringLiteral("Shell")), QStringLiteral("Redo"));
    EXPECT_EQ(main->currentDocument().templateScreenId, QStringLiteral("Frame"));
    EXPECT_TRUE(f->openEditors().contains(QStringLiteral("Frame")));
}

// A tag 2,000 bindings of a screen near the panel's bound use, and 10 of another, renamed through its
// dialog with Yes to a longer id: the grown screen would pass the bound, so nothing is renamed: not
// the tag, not the small screen, no undo step; the window says why.
TEST_F(HmiProjectRenameTest, ATagRenamePushingOneScreenPastTheBoundRenamesNothing)
{
    HmiManagerFrame *f = frame();
    HmiTag tag;
    tag.id = QStringLiteral("L");
    hmiTestContent(f->store).tags = {tag};
    f->refreshTagGroups();
    QVector<HmiElement> large;
    for (int n = 1; n <= 2000; ++n)
        large.append(boundNumeric(n, QStringLiteral("L")));
    QVector<HmiElement> small;
    for (int n = 1; n <= 10; ++n)
        small.append(boundNumeric(n, QStringLiteral("L")));
    HmiScreenEditor *big = shown(nearTheBound(screenOf(QStringLiteral("Big"), large), 1000), false);
    HmiScreenEditor *little = shown(screenOf(QStringLiteral("Little"), small));
    ASSERT_TRUE(big && little);
    const int bigSteps = historyOf(big).count();
    const int littleSteps = historyOf(little).count();
    {
        DialogSteps dialogs({typeAndAccept("tagId", QStringLiteral("LL"))});
        dialogs.replies = QStringList{QStringLiteral("Yes")};
        EXPECT_FALSE(f->editTagById(QStringLiteral("L")));
        ASSERT_EQ(dialogs.answerer.texts.size(), 2) << dialogs.answerer.texts.join('\n').toStdString();
        EXPECT_TRUE(dialogs.answerer.texts.last().startsWith(
            QStringLiteral("HMI|Not changed: the screen would hold %1 bytes, more than %2")
                .arg(Hmi::kMaxPackJsonBytes + 1000)
                .arg(Hmi::kMaxPackJsonBytes)))
            << dialogs.answerer.texts.last().toStdString();
        EXPECT_TRUE(dialogs.answerer.texts.last().endsWith(QStringLiteral("(Big).")))
            << dialogs.answerer.texts.last().toStdString();
    }
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("L"));
    EXPECT_EQ(elementsBoundTo(big->currentDocument(), QStringLiteral("L")), 2000);
    EXPECT_EQ(elementsBoundTo(little->currentDocument(), QStringLiteral("L")), 10);
    EXPECT_EQ(elementsBoundTo(f->screenDocument(QStringLiteral("Little")), QStringLiteral("L")), 10);
    EXPECT_EQ(historyOf(big).count(), bigSteps);
    EXPECT_EQ(historyOf(little).count(), littleSteps);
}

// The roads that grow a file by another way than an editor's command, each onto a file at the edge of
// the panel's bound: a screen's rename from the tree (its id stands twice in its file), the assistant's
// picture rename (every element that shows it), the assistant's write of 260,000 tags. Each is refused
// with the file and its size, and nothing of it changes.
TEST_F(HmiProjectRenameTest, EveryRoadThatGrowsAFilePastThePanelsBoundIsRefused)
{
    HmiManagerFrame *f = frame();
    const QString longId = QStringLiteral("S") + QString(100, QLatin1Char('s'));
    struct Road
    {
        const char *name;
        std::function<void()> setUp;
        std::function<QString()> go;
        std::function<void()> unchanged;
        QString refusal;
    };
    const Road roads[] = {
        {"a screen's rename from the tree",
         [&] { shown(nearTheBound(screenOf(QStringLiteral("S"), {}), 100), false); },
         [&] {
             DialogSteps steps({answerInput(longId)});
             treeMenu(f, QStringLiteral("S"), QStringLiteral("Rename"));
             return steps.answerer.texts.join('\n');
         },
         [&] {
             EXPECT_TRUE(f->openEditors().contains(QStringLiteral("S")));
             EXPECT_LT(f->store.index().indexOfScreen(longId), 0);
             EXPECT_NE(f->store.undoText(), QStringLiteral("Rename screen"));
         },
         QStringLiteral("HMI|Not changed: the screen would hold %1 bytes, more than %2")
             .arg(Hmi::kMaxPackJsonBytes + 100)
             .arg(Hmi::kMaxPackJsonBytes)},
        {"the assistant's picture rename",
         [&] { showPicturesNearTheBound(); },
         [&] {
             const AiFrameRenameResult r = project->renameByPath(root() + QStringLiteral("/") + kPicture, "ab");
             EXPECT_FALSE(r.ok);
             EXPECT_EQ(r.errorCode, QStringLiteral("rename_refused"));
             return QStringLiteral("HMI|") + r.message;
         },
         [&] {
             EXPECT_TRUE(f->store.assets().contains(kPicture));
             EXPECT_EQ(elementsShowing(f->screenDocument(QStringLiteral("Pictures")), kPicture), 100);
         },
         QStringLiteral("HMI|Not changed: the screen would hold %1 bytes, more than %2")
             .arg(Hmi::kMaxPackJsonBytes + 1)
             .arg(Hmi::kMaxPackJsonBytes)},
        {"the assistant's tags write",
         [] {},
         [&] {
             QJsonArray tags;
             for (int n = 0; n < 260000; ++n)
                 tags.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("HMI_T%1").arg(n)},
                                         {QStringLiteral("kind"), QStringLiteral("internal")},
                                         {QStringLiteral("type"), QStringLiteral("INT")}});
             AiFrameContext context;
             const AiFrameWriteResult r = f->aiWriteContent(
                 QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("tags"), tags}}).toJson()), context);
             EXPECT_FALSE(r.ok);
             return QStringLiteral("HMI|") + r.message;
         },
         [&] { EXPECT_TRUE(f->store.tags().isEmpty()); },
         QStringLiteral("HMI|Not changed: tags.json would hold ")},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        road.setUp();
        const QString said = road.go();
        EXPECT_TRUE(said.startsWith(road.refusal)) << said.toStdString();
        road.unchanged();
    }
}

namespace {

// Every file of the project as the pack writes it (the screens, each root file) and its pictures' names:
// what a refused change must leave as it was.
QMap<QString, QByteArray> projectFiles(const HmiProjectStore &store)
{
    QMap<QString, QByteArray> files;
    for (const QString &file : store.writtenRootFiles())
        files.insert(file, QJsonDocument(store.rootFileJson(file, true)).toJson(QJsonDocument::Compact));
    for (auto it = store.documents().cbegin(); it != store.documents().cend(); ++it)
        files.insert(it.key(), QJsonDocument(it->toJson()).toJson(QJsonDocument::Compact));
    files.insert(QStringLiteral("resources"), QStringList(store.assets().keys()).join('\n').toUtf8());
    return files;
}

} // namespace

// Each road that changes the HMI project, driven through its real entry onto a file at the edge of the panel's
// bound: an editor's command, a screen's rename from the tree, the alarm page's Add, the assistant's screen
// write, picture rename and tags write. A change that would grow a file past the bound is refused with its
// reason and leaves every file of the project as it was; one that fits is one undo step, in the project's
// history or the editor's that holds it.
TEST_F(HmiProjectRenameTest, EveryRoadOfTheProjectIsWeighedByItsDocumentAndTakenAsOneStep)
{
    HmiManagerFrame *f = frame();
    const auto editorOf = [f](const char *id) { return f->openEditors().value(QLatin1String(id)); };
    const auto tagsWrite = [f](int count) {
        QJsonArray tags;
        for (int n = 0; n < count; ++n)
            tags.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("HMI_T%1").arg(n)},
                                    {QStringLiteral("kind"), QStringLiteral("internal")},
                                    {QStringLiteral("type"), QStringLiteral("INT")}});
        const AiFrameWriteResult r = f->aiWriteContent(
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("tags"), tags}}).toJson()), AiFrameContext());
        return r.ok ? QString() : QStringLiteral("HMI|") + r.message;
    };
    const auto addAlarm = [f](const QString &message) {
        DialogSteps steps({fillAndAccept({{"alarmMessage", message}})});
        EXPECT_TRUE(pressPageButton(f->alarmTable->parentWidget(), QStringLiteral("Add")));
        return steps.answerer.texts.join('\n');
    };
    const auto screenWrite = [&](const char *id, int characters) {
        AiFrameContext upsert;
        upsert.upsert = true;
        const QString text(characters, QLatin1Char('w'));
        const AiFrameWriteResult r = editorOf(id)->aiWriteContent(
            QStringLiteral(R"({"elements":[{"id":"label_w","type":"Label","props":{"text":"%1"}}]})").arg(text), upsert);
        return r.ok ? QString()
                    : QStringLiteral("HMI|") + r.message + QString::fromUtf8(QJsonDocument(r.data).toJson());
    };
    struct Road
    {
        const char *name;
        std::function<void()> setUp;
        std::function<QString()> go;
        // Empty: taken; else how its refusal begins.
        QString refusal;
        // The history a taken change is one step of.
        std::function<int()> steps;
    };
    const auto projectSteps = [f] { return f->store.undoCount(); };
    const Road roads[] = {
        {"an editor's command (Ctrl+D)",
         [&] { shown(nearTheBound(screenOf(QStringLiteral("Dup"), {}), 100), false); },
         [&] {
             ModalAnswerer boxes;
             editorOf("Dup")->canvasView()->selectIds({QStringLiteral("pad")});
             pressKey(editorOf("Dup"), Qt::Key_D, Qt::ControlModifier);
             return boxes.texts.join('\n');
         },
         QStringLiteral("HMI|Not changed: the screen would hold "), nullptr},
        {"a screen's rename from the tree",
         [&] { shown(nearTheBound(screenOf(QStringLiteral("S"), {}), 100), false); },
         [&] {
             DialogSteps steps({answerInput(QStringLiteral("S") + QString(100, QLatin1Char('s')))});
             treeMenu(f, QStringLiteral("S"), QStringLiteral("Rename"));
             return steps.answerer.texts.join('\n');
         },
         QStringLiteral("HMI|Not changed: the screen would hold "), nullptr},
        {"the alarm page's Add",
         [&] {
             // A file about a kilobyte under the bound.
             const auto fileBytes = [f] {
                 return QJsonDocument(f->store.rootFileJson(QStringLiteral("alarms.json"), true))
                     .toJson(QJsonDocument::Indented)
                     .size();
             };
             for (int i = 0; i < 550; ++i) {
                 HmiAlarmDef filler;
                 filler.id = QStringLiteral("Fill%1").arg(i);
                 filler.var = QStringLiteral("Level");
                 filler.message = QString(30000, QLatin1Char('m'));
                 hmiTestContent(f->store).alarms.append(filler);
             }
             hmiTestContent(f->store).alarms.last().message += QString(int(Hmi::kMaxPackJsonBytes - 1000 - fileBytes()), 'm');
             f->refreshAlarmsPage();
         },
         [&] { return addAlarm(QString(2000, QLatin1Char('x'))); },
         QStringLiteral("HMI|Not changed: alarms.json would hold "), nullptr},
        {"the assistant's screen write",
         [&] { shown(nearTheBound(screenOf(QStringLiteral("W"), {}), 100), false); },
         [&] { return screenWrite("W", 400); },
         QStringLiteral("HMI|W: the screen would hold "), nullptr},
        {"the assistant's picture rename",
         [&] { showPicturesNearTheBound(); },
         [&] {
             const AiFrameRenameResult r = project->renameByPath(root() + QStringLiteral("/") + kPicture, "ab");
             return r.ok ? QString() : QStringLiteral("HMI|") + r.message;
         },
         QStringLiteral("HMI|Not changed: the screen would hold "), nullptr},
        {"the assistant's tags write", [] {}, [&] { return tagsWrite(260000); },
         QStringLiteral("HMI|Not changed: tags.json would hold "), nullptr},
        // Within the bound, each is one step.
        {"an editor's command that fits",
         [&] { shown(screenOf(QStringLiteral("Small"), {testElement(QStringLiteral("label_1"), QStringLiteral("Label"), 8, 8)}), false); },
         [&] {
             editorOf("Small")->canvasView()->selectIds({QStringLiteral("label_1")});
             pressKey(editorOf("Small"), Qt::Key_D, Qt::ControlModifier);
             return QString();
         },
         QString(), projectSteps},
        {"a rename that fits", [] {},
         [&] {
             DialogSteps steps({answerInput(QStringLiteral("Smaller"))});
             treeMenu(f, QStringLiteral("Small"), QStringLiteral("Rename"));
             return steps.answerer.texts.join('\n');
         },
         QString(), projectSteps},
        {"an alarm that fits", [] {}, [&] { return addAlarm(QStringLiteral("fits")); }, QString(), projectSteps},
        {"the assistant's screen write that fits", [] {}, [&] { return screenWrite("Smaller", 10); }, QString(),
         projectSteps},
        {"the assistant's tags write that fits", [] {}, [&] { return tagsWrite(3); }, QString(), projectSteps},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        road.setUp();
        const QMap<QString, QByteArray> before = projectFiles(f->store);
        const int stepsBefore = road.steps ? road.steps() : 0;
        const int projectStepsBefore = projectSteps();
        const QString said = road.go();
        if (!road.refusal.isEmpty()) {
            EXPECT_TRUE(said.startsWith(road.refusal)) << said.left(300).toStdString();
            EXPECT_TRUE(projectFiles(f->store) == before) << "a refused change leaves every file as it was";
            EXPECT_EQ(projectSteps(), projectStepsBefore) << "and no step";
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.left(300).toStdString();
            EXPECT_FALSE(projectFiles(f->store) == before);
            EXPECT_EQ(road.steps(), stepsBefore + 1) << "one step";
        }
    }
}

// A tag's rename of a screen of 1,000 bound lamps, then forty flips (Flip horizontal) under a lowered bound: the
// project's history holds no more than its bound, whatever kind of step it holds.
TEST_F(HmiProjectRenameTest, TheUndoHistorysBoundHoldsWithARenameStepInIt)
{
    const LoweredHistoryBound lowered(3 * 1024 * 1024);
    HmiManagerFrame *f = frame();
    HmiTag tag;
    tag.id = QStringLiteral("Level");
    hmiTestContent(f->store).tags = {tag};
    f->refreshTagGroups();
    QVector<HmiElement> lamps;
    for (int n = 1; n <= 1000; ++n)
        lamps.append(boundNumeric(n, QStringLiteral("Level")));
    HmiScreenEditor *editor = shown(screenOf(QStringLiteral("Main"), lamps));
    ASSERT_NE(editor, nullptr);
    {
        DialogSteps dialogs({typeAndAccept("tagId", QStringLiteral("Tank"))});
        dialogs.replies = QStringList{QStringLiteral("Yes")};
        ASSERT_TRUE(f->editTagById(QStringLiteral("Level")));
    }
    ASSERT_EQ(historyOf(editor).undoText(), QStringLiteral("Rename tag"));
    pressKey(editor, Qt::Key_A, Qt::ControlModifier);
    for (int key = 0; key < 40; ++key) {
        pressToolButton(editor, QStringLiteral("Flip horizontal"));
        ASSERT_LE(f->store.historyBytes(), HmiProjectStore::historyBound()) << key;
    }
    EXPECT_LT(historyOf(editor).count(), 41) << "the oldest steps went";
    // The steps kept still undo their flips.
    const QString flipped = QStringLiteral("flipH");
    EXPECT_EQ(editor->currentDocument().elements.first().propString(flipped), QStringLiteral("false"));
    pressToolButton(editor, QStringLiteral("Undo"));
    EXPECT_EQ(editor->currentDocument().elements.first().propString(flipped), QStringLiteral("true"));
}

// A screen's rename undone in its editor (the editor shows the screen under its first id again), then a new screen
// made under the freed id: that screen is the history's last step, the rename's redo went with it, so no two
// screens ever hold one id.
TEST_F(HmiProjectRenameTest, ARenameUndoneThenANewScreenOfItsIdLeavesNoRedoOntoTheTakenId)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = shown(screenOf(QStringLiteral("Main"), {image(1, QString())}));
    ASSERT_NE(main, nullptr);
    {
        DialogSteps steps({answerInput(QStringLiteral("Start"))});
        treeMenu(f, QStringLiteral("Main"), QStringLiteral("Rename"));
    }
    pressToolButton(main, QStringLiteral("Undo"));
    ASSERT_EQ(main->currentDocument().screenId, QStringLiteral("Main"));
    EXPECT_EQ(f->openEditors().value(QStringLiteral("Main")), main) << "the same editor shows it";
    EXPECT_EQ(historyOf(main).redoText(), QStringLiteral("Rename screen"));
    addScreen(QStringLiteral("Start"));
    EXPECT_FALSE(historyOf(main).canRedo());
    EXPECT_EQ(f->screenIds(), (QStringList{QStringLiteral("Main"), QStringLiteral("Start")}));
    EXPECT_EQ(editorsApartFromProject(f), QString());
}

// An internal tag renamed to an id without the HMI_ prefix, its uses too: the tag dialog refuses the id with the
// runtime's reason and keeps the tag; the assistant's write of such a tag is refused alike. Nothing changed, no
// step taken, and Ctrl+S saves.
TEST_F(HmiProjectRenameTest, AnIdTheSaveWouldRefuseIsTakenByNoRoad)
{
    HmiManagerFrame *f = frame();
    HmiTag speed;
    speed.id = QStringLiteral("HMI_Speed");
    speed.kind = QStringLiteral("internal");
    speed.type = QStringLiteral("INT");
    hmiTestContent(f->store).tags = {speed};
    f->refreshTagGroups();
    HmiScreenEditor *main = shown(screenOf(QStringLiteral("Main"), {boundNumeric(1, speed.id)}));
    ASSERT_NE(main, nullptr);
    const int steps = f->store.undoCount();
    const QString refused = QStringLiteral("internal tag 'Speed' must use HMI_ prefix");
    {
        DialogSteps dialogs({typeAndAccept("tagId", QStringLiteral("Speed"))});
        dialogs.replies = QStringList{QStringLiteral("Yes")};
        EXPECT_FALSE(f->editTagById(speed.id));
        const QString told = (dialogs.boxes + dialogs.answerer.texts).join('\n');
        EXPECT_TRUE(told.contains(refused)) << told.toStdString();
    }
    {
        AiFrameContext upsert;
        upsert.upsert = true;
        const AiFrameWriteResult result = f->aiWriteContent(
            R"({"tags":[{"id":"Speed","kind":"internal","type":"INT"}]})", upsert);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(refused)) << result.message.toStdString();
    }
    EXPECT_EQ(f->store.tags().size(), 1);
    EXPECT_EQ(f->store.tags().first().id, speed.id);
    EXPECT_EQ(main->currentDocument().elements.first().bindings.first().var, speed.id);
    EXPECT_EQ(f->store.undoCount(), steps);
    ModalAnswerer boxes;
    EXPECT_TRUE(project->saveProject()) << boxes.texts.join('\n').toStdString();
}

// A screen renamed in the tree, then an edit that would hold it under its old id again: the project refuses it
// (a screen is renamed by its rename alone), the editor shows it as listed, and Ctrl+S saves it there.
TEST_F(HmiProjectRenameTest, AnEditHoldingTheScreenUnderAnotherIdIsRefusedAndNeverShutsTheSaveOut)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = shown(screenOf(QStringLiteral("Main"), {image(1, QString())}));
    ASSERT_NE(main, nullptr);
    {
        DialogSteps steps({answerInput(QStringLiteral("R1"))});
        treeMenu(f, QStringLiteral("Main"), QStringLiteral("Rename"));
    }
    ASSERT_EQ(f->openEditors().value(QStringLiteral("R1")), main);
    const int steps = f->store.undoCount();
    {
        ModalAnswerer refused;
        main->editDocument(QStringLiteral("Edit"), [](HmiDocument &document) {
            document.screenId = QStringLiteral("Main");
            document.name = QStringLiteral("Main");
        });
        EXPECT_EQ(refused.texts, QStringList{QStringLiteral("HMI|The HMI lists no screen Main.")});
    }
    EXPECT_EQ(f->store.undoCount(), steps);
    EXPECT_EQ(editorsApartFromProject(f), QString());
    EXPECT_EQ(main->currentDocument().screenId, QStringLiteral("R1"));
    ModalAnswerer boxes;
    ASSERT_TRUE(project->saveProject()) << boxes.texts.join('\n').toStdString();
    QFile saved(temp.path() + QStringLiteral("/PLC_1/HMI/") + HmiProjectStore::screenFile(f->store.index().screens.first()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << saved.fileName().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(saved.readAll()).object().value(QStringLiteral("screenId")).toString(),
              QStringLiteral("R1"));
}
