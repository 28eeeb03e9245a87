// The HMI project's one history through the designer's own commands: every change of the project is a step
// of it, and a step undone or redone turns only what it changed, so that the project saves and reopens as
// the designer shows it, and nothing names what the project no longer holds.
#include "HmiDesignerFixture.h"
#include "HmiPageTabs.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiProjectHistory.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <tavrel/editor/HmiCanvasView.h>

#include <frames/tests/ModalAnswerer.h>
#include <project/PLC_Project.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QVector<HmiElement> labels(int count)
{
    QVector<HmiElement> elements;
    for (int n = 1; n <= count; ++n)
        elements.append(testElement(QStringLiteral("label_%1").arg(n), QStringLiteral("Label"), n % 20 * 30,
                                    n / 20 * 30, 24, 24, n));
    return elements;
}

HmiElement bound(int n, const QString &var)
{
    HmiElement element = testElement(QStringLiteral("numeric_%1").arg(n), QStringLiteral("Numeric"), n * 40, 0, 32, 24);
    element.bindings.append({QStringLiteral("value"), var, QString(), QString()});
    return element;
}

// The frame's own Undo or Redo, pressed; the warnings it brought.
QStringList pressFrame(HmiManagerFrame *frame, bool undo)
{
    ModalAnswerer boxes;
    QAction *action = undo ? frame->history()->undoAction() : frame->history()->redoAction();
    EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    action->trigger();
    settle();
    return boxes.texts;
}

} // namespace

class HmiProjectHistoryTest : public HmiDesignerFixture
{
protected:
    HmiScreenEditor *shown(const QString &id, const QVector<HmiElement> &elements)
    {
        HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
        document.elements = elements;
        HmiScreenEditor *editor = frame()->createScreenEditor(id, document, true);
        EXPECT_NE(editor, nullptr) << id.toStdString();
        settle();
        return editor;
    }
    // The project's one tag HMI_T7, an INT.
    void oneTag()
    {
        HmiTag tag;
        tag.id = QStringLiteral("HMI_T7");
        tag.type = QStringLiteral("INT");
        hmiTestContent(frame()->store).tags = {tag};
        frame()->refreshTagGroups();
    }
    // The tag HMI_T7 and the screen Main of ten numerics bound to it, in its editor.
    HmiScreenEditor *boundToOneTag()
    {
        oneTag();
        QVector<HmiElement> numerics;
        for (int n = 1; n <= 10; ++n)
            numerics.append(bound(n, QStringLiteral("HMI_T7")));
        return shown(QStringLiteral("Main"), numerics);
    }
    // The tag renamed in its dialog, its uses with it (Yes to the question).
    bool renamedWithItsUses(const QString &from, const QString &to)
    {
        DialogSteps dialogs({typeAndAccept("tagId", to)});
        dialogs.replies = QStringList{QStringLiteral("Yes")};
        return frame()->editTagById(from);
    }
    // Ctrl+S of the project, then File > Open of it: the reopened HMI's frame.
    HmiManagerFrame *savedAndReopened()
    {
        if (!project->saveProject()) {
            ADD_FAILURE() << "the save was refused";
            return nullptr;
        }
        reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        ModalAnswerer boxes;
        if (!reopened->openProject(temp.path())) {
            ADD_FAILURE() << "the project did not reopen";
            return nullptr;
        }
        return qobject_cast<HmiManagerFrame *>(reopened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
    }
    // The elements of Main bound to HMI_S in the project saved and reopened; -1 when it did not reopen.
    int mainBoundToSAfterReopening()
    {
        HmiManagerFrame *again = savedAndReopened();
        return again ? elementsBoundTo(again->store.documents().value(QStringLiteral("Main")), QStringLiteral("HMI_S"))
                     : -1;
    }
    // What the frame shows of each screen: its id and its number of elements, in the index's order.
    static QStringList screensOf(HmiManagerFrame *frame)
    {
        QStringList shown;
        for (const QString &id : frame->screenIds()) {
            const HmiScreenEditor *editor = frame->openEditors().value(id);
            shown << QStringLiteral("%1:%2").arg(id).arg(editor ? editor->currentDocument().elements.size() : -1);
        }
        return shown;
    }
    std::unique_ptr<ProjectMag> reopened;
};

// A screen moved in the tree, then a screen made by each road the designer has (New, Duplicate, Import,
// Save as template) or a rename from the tree: the frame's Undo takes the later change back first, then the
// move, and the project saves and reopens as the designer shows it after each.
TEST_F(HmiProjectHistoryTest, AMoveUndoneAfterANewScreenKeepsEveryScreenListedAndSaved)
{
    HmiManagerFrame *f = frame();
    f->resize(1000, 700);
    f->show();
    shown(QStringLiteral("Main"), labels(3));
    shown(QStringLiteral("S1"), labels(5));
    const QString exported = temp.path() + QStringLiteral("/Imported.json");
    {
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Imported"), 800, 480);
        document.elements = labels(4);
        QFile file(exported);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(document.toJson()).toJson());
    }
    const struct
    {
        const char *name;
        std::function<void()> road;
        QString made;
    } roads[] = {
        {"New", [&] { newScreenFromThePage(f); }, QStringLiteral("Home:0")},
        {"Duplicate", [&] { treeMenu(f, QStringLiteral("S1"), QStringLiteral("Duplicate")); },
         QStringLiteral("S1_2:5")},
        {"Import",
         [&] {
             DialogSteps steps({chooseFile(exported)});
             f->importScreenTriggered();
             settle();
         },
         QStringLiteral("Imported:4")},
        {"Rename",
         [&] {
             DialogSteps steps({answerInput(QStringLiteral("Start"))});
             treeMenu(f, QStringLiteral("Main"), QStringLiteral("Rename"));
         },
         QString()},
    };
    const QStringList start = {QStringLiteral("Main:3"), QStringLiteral("S1:5")};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(screensOf(f), start);
        treeMenu(f, QStringLiteral("S1"), QStringLiteral("Move earlier"));
        const QStringList moved = {QStringLiteral("S1:5"), QStringLiteral("Main:3")};
        ASSERT_EQ(screensOf(f), moved);
        road.road();
        QStringList made = moved;
        if (road.made.isEmpty())
            made[1] = QStringLiteral("Start:3");
        else
            made << road.made;
        ASSERT_EQ(screensOf(f), made);
        ASSERT_EQ(editorsApartFromProject(f), QString());

        EXPECT_TRUE(pressFrame(f, true).isEmpty());
        EXPECT_EQ(screensOf(f), moved) << "the later change goes first";
        EXPECT_EQ(editorsApartFromProject(f), QString());
        EXPECT_TRUE(pressFrame(f, true).isEmpty());
        EXPECT_EQ(screensOf(f), start) << "then the move";
        EXPECT_EQ(editorsApartFromProject(f), QString());
        // Redo brings both again, the made screen in its editor.
        EXPECT_TRUE(pressFrame(f, false).isEmpty());
        EXPECT_TRUE(pressFrame(f, false).isEmpty());
        EXPECT_EQ(screensOf(f), made);
        HmiManagerFrame *again = savedAndReopened();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(screensOf(again), made);
        reopened.reset();
        // Back to the start for the next road.
        pressFrame(f, true);
        pressFrame(f, true);
        ASSERT_EQ(editorsApartFromProject(f), QString());
    }
}

// A screen of 40 elements deleted from the tree after its question: the frame's Undo brings it back in its
// editor and its place, with an earlier move still the step after it; the save and the reopen hold it.
TEST_F(HmiProjectHistoryTest, ADeletedScreenComesBackWithItsElementsInItsEditor)
{
    HmiManagerFrame *f = frame();
    shown(QStringLiteral("Main"), labels(2));
    shown(QStringLiteral("Forty"), labels(40));
    shown(QStringLiteral("Last"), labels(1));
    treeMenu(f, QStringLiteral("Last"), QStringLiteral("Move earlier"));
    {
        DialogSteps steps({});
        steps.replies = QStringList{QStringLiteral("Yes")};
        treeMenu(f, QStringLiteral("Forty"), QStringLiteral("Delete"));
    }
    ASSERT_EQ(screensOf(f), (QStringList{QStringLiteral("Main:2"), QStringLiteral("Last:1")}));
    EXPECT_EQ(f->history()->undoAction()->text(), QStringLiteral("Undo Delete screen Forty"));
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    const QStringList back = {QStringLiteral("Main:2"), QStringLiteral("Last:1"), QStringLiteral("Forty:40")};
    EXPECT_EQ(screensOf(f), back);
    ASSERT_NE(f->openEditors().value(QStringLiteral("Forty")), nullptr);
    EXPECT_EQ(f->openEditors().value(QStringLiteral("Forty"))->currentDocument().elements.last().id,
              QStringLiteral("label_40"));
    HmiManagerFrame *again = savedAndReopened();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(screensOf(again), back);
    reopened.reset();
    // The move is the next step back, the delete again the one forth after the move's redo.
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    EXPECT_EQ(screensOf(f),
              (QStringList{QStringLiteral("Main:2"), QStringLiteral("Forty:40"), QStringLiteral("Last:1")}));
    pressFrame(f, false);
    pressFrame(f, false);
    EXPECT_EQ(screensOf(f), (QStringList{QStringLiteral("Main:2"), QStringLiteral("Last:1")}));
    EXPECT_EQ(editorsApartFromProject(f), QString());
    again = savedAndReopened();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(screensOf(again), (QStringList{QStringLiteral("Main:2"), QStringLiteral("Last:1")}));
}

// A table's step before a tag's rename with its uses: the frame's Undo takes the rename back first (the
// tag, the alarm and the screen's bindings together), then the table's step; Redo the other way. After
// each, every alarm and binding names a tag the project holds, and the save keeps it so.
TEST_F(HmiProjectHistoryTest, ATableStepUndoneAcrossATagRenameLeavesNoReferenceToAMissingTag)
{
    HmiManagerFrame *f = frame();
    HmiAlarmDef high;
    high.id = QStringLiteral("high");
    high.var = QStringLiteral("HMI_T7");
    hmiTestContent(f->store).alarms = {high};
    HmiScreenEditor *main = boundToOneTag();
    ASSERT_NE(main, nullptr);
    f->resize(1000, 700);
    f->show();
    settle();
    {
        DialogSteps steps({fillAndAccept({{"alarmMessage", QStringLiteral("added")}})});
        ASSERT_TRUE(pressPageButton(f->alarmTable->parentWidget(), QStringLiteral("Add")));
    }
    ASSERT_EQ(f->store.alarms().size(), 2);
    ASSERT_TRUE(renamedWithItsUses(QStringLiteral("HMI_T7"), QStringLiteral("HMI_S")));
    const auto expectNamed = [&](const QString &name, int alarms) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(f->store.tags().size(), 1);
        EXPECT_EQ(f->store.tags().first().id, name);
        EXPECT_EQ(f->store.alarms().size(), alarms);
        for (const HmiAlarmDef &alarm : f->store.alarms())
            EXPECT_TRUE(alarm.var.isEmpty() || alarm.var == name) << alarm.id.toStdString();
        EXPECT_EQ(elementsBoundTo(main->currentDocument(), name), 10);
        EXPECT_EQ(editorsApartFromProject(f), QString());
        EXPECT_EQ(elementsBoundTo(f->store.documents().value(QStringLiteral("Main")), name), 10);
    };
    expectNamed(QStringLiteral("HMI_S"), 2);
    EXPECT_EQ(f->history()->undoAction()->text(), QStringLiteral("Undo Rename tag"));
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    expectNamed(QStringLiteral("HMI_T7"), 2);
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    expectNamed(QStringLiteral("HMI_T7"), 1);
    EXPECT_TRUE(pressFrame(f, false).isEmpty());
    expectNamed(QStringLiteral("HMI_T7"), 2);
    EXPECT_TRUE(pressFrame(f, false).isEmpty());
    expectNamed(QStringLiteral("HMI_S"), 2);
    // The rename undone in the screen's own history: the frame's next Undo is the alarm's.
    historyOf(main).undo();
    settle();
    expectNamed(QStringLiteral("HMI_T7"), 2);
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    expectNamed(QStringLiteral("HMI_T7"), 1);
    HmiManagerFrame *again = savedAndReopened();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->store.tags().size(), 1);
    EXPECT_EQ(again->store.alarms().first().var, again->store.tags().first().id);
    EXPECT_EQ(elementsBoundTo(again->store.documents().value(QStringLiteral("Main")), again->store.tags().first().id),
              10);
}

// A unit edited in the tag's dialog, then the rename: the frame's Undo takes the rename back before the unit.
TEST_F(HmiProjectHistoryTest, AUnitEditedBeforeARenameIsUndoneAfterIt)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = boundToOneTag();
    ASSERT_NE(main, nullptr);
    {
        DialogSteps dialogs({typeAndAccept("tagUnit", QStringLiteral("bar"))});
        ASSERT_TRUE(f->editTagById(QStringLiteral("HMI_T7")));
        EXPECT_TRUE(dialogs.answerer.texts.isEmpty()) << dialogs.answerer.texts.join('\n').toStdString();
    }
    ASSERT_EQ(f->store.tags().first().unit, QStringLiteral("bar"));
    ASSERT_TRUE(renamedWithItsUses(QStringLiteral("HMI_T7"), QStringLiteral("HMI_S")));
    ASSERT_EQ(f->store.tags().first().id, QStringLiteral("HMI_S"));
    pressFrame(f, true);
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_T7"));
    EXPECT_EQ(f->store.tags().first().unit, QStringLiteral("bar"));
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_T7")), 10);
    pressFrame(f, true);
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_T7"));
    EXPECT_EQ(f->store.tags().first().unit, QString());
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_T7")), 10);
}

// A tag's rename, then an edit of the screen: the frame's Undo and the screen editor's take the one history's
// last step wherever they are pressed (the edit, then the rename, every binding with it), Redo the other way, so
// no binding names a tag the project no longer holds.
TEST_F(HmiProjectHistoryTest, TheFramesAndTheEditorsUndoTakeTheOneHistorysLastStepAcrossARename)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = boundToOneTag();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(renamedWithItsUses(QStringLiteral("HMI_T7"), QStringLiteral("HMI_S")));
    main->canvasView()->selectIds({QStringLiteral("numeric_1")});
    QTest::keyClick(main->canvasView(), Qt::Key_Right);
    settle();
    const auto expectTag = [&](const QString &id, int x) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(f->store.tags().first().id, id);
        EXPECT_EQ(elementsBoundTo(main->currentDocument(), id), 10);
        EXPECT_EQ(main->currentDocument().elements.first().x, x);
        EXPECT_EQ(editorsApartFromProject(f), QString());
    };
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    expectTag(QStringLiteral("HMI_S"), 40);
    historyOf(main).undo();
    expectTag(QStringLiteral("HMI_T7"), 40);
    historyOf(main).redo();
    expectTag(QStringLiteral("HMI_S"), 40);
    EXPECT_TRUE(pressFrame(f, false).isEmpty());
    expectTag(QStringLiteral("HMI_S"), 41);
    EXPECT_FALSE(f->history()->redoAction()->isEnabled());
}


// A screen that no longer uses a tag (its bound element deleted) when the tag is renamed: its Undo takes the
// rename back first, everywhere, and only then brings the element back, bound to the tag the project holds.
TEST_F(HmiProjectHistoryTest, AnUndoOfAnEditBeforeARenameBringsBackNothingUnderTheOldName)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = boundToOneTag();
    HmiScreenEditor *other = shown(QStringLiteral("Other"), {bound(1, QStringLiteral("HMI_T7"))});
    ASSERT_TRUE(main && other);
    other->canvasView()->selectIds({QStringLiteral("numeric_1")});
    QTest::keyClick(other->canvasView(), Qt::Key_Delete);
    settle();
    ASSERT_TRUE(other->currentDocument().elements.isEmpty());
    ASSERT_TRUE(renamedWithItsUses(QStringLiteral("HMI_T7"), QStringLiteral("HMI_S")));
    EXPECT_EQ(historyOf(other).undoText(), QStringLiteral("Rename tag"));
    historyOf(other).undo();
    settle();
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_T7"));
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_T7")), 10);
    historyOf(other).undo();
    settle();
    EXPECT_EQ(elementsBoundTo(other->currentDocument(), QStringLiteral("HMI_T7")), 1);
    EXPECT_EQ(editorsApartFromProject(f), QString());
}

// A screen renamed, a new screen made under the freed id, then Undo in the renamed screen's editor: the new
// screen goes first (its editor with it), then the rename, so no two screens ever hold one id, and the project
// saves so.
TEST_F(HmiProjectHistoryTest, AnUndoInARenamedScreenTakesTheNewScreenOfItsFreedIdFirst)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = shown(QStringLiteral("Main"), labels(2));
    ASSERT_NE(main, nullptr);
    {
        DialogSteps steps({answerInput(QStringLiteral("Start"))});
        treeMenu(f, QStringLiteral("Main"), QStringLiteral("Rename"));
    }
    ASSERT_EQ(main->currentDocument().screenId, QStringLiteral("Start"));
    shown(QStringLiteral("Main"), labels(1));
    {
        ModalAnswerer boxes;
        historyOf(main).undo();
        settle();
        EXPECT_EQ(boxes.texts, QStringList());
    }
    EXPECT_EQ(f->screenIds(), QStringList{QStringLiteral("Start")});
    EXPECT_EQ(historyOf(main).undoText(), QStringLiteral("Rename screen"));
    historyOf(main).undo();
    settle();
    EXPECT_EQ(f->screenIds(), QStringList{QStringLiteral("Main")});
    EXPECT_EQ(editorsApartFromProject(f), QString());
    HmiManagerFrame *again = savedAndReopened();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(screensOf(again), QStringList{QStringLiteral("Main:2")});
}


// A picture added from the Resources page's gallery, then the assistant's rename of the picture 20 Images
// show: the frame's Undo takes the rename back first (the file and the 20 elements), then the added
// picture; every Image names a picture the project holds after each, and in the saved and reopened project.
TEST_F(HmiProjectHistoryTest, APictureAddedBeforeTheAssistantsRenameIsUndoneAfterIt)
{
    HmiManagerFrame *f = frame();
    const QString picture = QStringLiteral("resources/a.svg");
    hmiTestContent(f->store).assets.insert(picture, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    QVector<HmiElement> images;
    for (int n = 1; n <= 20; ++n) {
        HmiElement image = testElement(QStringLiteral("image_%1").arg(n), QStringLiteral("Image"), n * 20, 0, 16, 16);
        image.props.insert(QStringLiteral("src"), picture);
        images.append(image);
    }
    HmiScreenEditor *main = shown(QStringLiteral("Main"), images);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(addFromSceneGallery(f, QStringLiteral("pump.svg")).isEmpty());
    const QString pump = QStringLiteral("resources/scenes/builtin/pump.svg");
    ASSERT_TRUE(f->store.assets().contains(pump));
    const AiFrameRenameResult renamed =
        project->renameByPath(plc->name + QStringLiteral("/HMI/") + picture, QStringLiteral("b"));
    ASSERT_TRUE(renamed.ok) << renamed.message.toStdString();
    const QString now = QStringLiteral("resources/b.svg");
    const auto expectShown = [&](const QString &src, bool pumpHeld) {
        SCOPED_TRACE(src.toStdString());
        int showing = 0;
        for (const HmiElement &element : main->currentDocument().elements)
            showing += element.propString(QStringLiteral("src")) == src ? 1 : 0;
        EXPECT_EQ(showing, 20);
        EXPECT_TRUE(f->store.assets().contains(src));
        EXPECT_EQ(f->store.assets().contains(pump), pumpHeld);
        EXPECT_EQ(editorsApartFromProject(f), QString());
    };
    expectShown(now, true);
    EXPECT_EQ(f->history()->undoAction()->text(), QStringLiteral("Undo Rename picture"));
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    expectShown(picture, true);
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    expectShown(picture, false);
    HmiManagerFrame *again = savedAndReopened();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->store.assets().contains(picture));
    for (const HmiElement &element : again->store.documents().value(QStringLiteral("Main")).elements)
        EXPECT_EQ(element.propString(QStringLiteral("src")), picture);
}

// An alarm added on its page on a tag renamed just before: Undo in a screen's editor takes the alarm first, then
// the rename; Redo brings both back on the tag as renamed.
TEST_F(HmiProjectHistoryTest, AnAlarmAddedAfterARenameIsUndoneBeforeTheRename)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = boundToOneTag();
    ASSERT_NE(main, nullptr);
    f->resize(1000, 700);
    f->show();
    settle();
    ASSERT_TRUE(renamedWithItsUses(QStringLiteral("HMI_T7"), QStringLiteral("HMI_S")));
    {
        DialogSteps steps({fillAndAccept({{"alarmMessage", QStringLiteral("high")}, {"alarmVariable", QStringLiteral("HMI_S")}})});
        ASSERT_TRUE(pressPageButton(f->alarmTable->parentWidget(), QStringLiteral("Add")));
    }
    ASSERT_EQ(f->store.alarms().size(), 1);
    historyOf(main).undo();
    EXPECT_TRUE(f->store.alarms().isEmpty());
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_S"));
    historyOf(main).undo();
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_T7"));
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_T7")), 10);
    historyOf(main).redo();
    historyOf(main).redo();
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_S"));
    ASSERT_EQ(f->store.alarms().size(), 1);
    EXPECT_EQ(f->store.alarms().first().var, QStringLiteral("HMI_S"));
}


// A tag renamed with its uses, its unit edited after: Undo in the screen's editor takes the unit back first, then
// the rename (the tag, the alarm and every binding together); Redo twice gives both back.
TEST_F(HmiProjectHistoryTest, ATagsUnitEditedAfterItsRenameIsUndoneFirst)
{
    HmiManagerFrame *f = frame();
    HmiAlarmDef high;
    high.id = QStringLiteral("high");
    high.var = QStringLiteral("HMI_T7");
    hmiTestContent(f->store).alarms = {high};
    HmiScreenEditor *main = boundToOneTag();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(renamedWithItsUses(QStringLiteral("HMI_T7"), QStringLiteral("HMI_S")));
    {
        DialogSteps dialogs({typeAndAccept("tagUnit", QStringLiteral("bar"))});
        ASSERT_TRUE(f->editTagById(QStringLiteral("HMI_S")));
    }
    historyOf(main).undo();
    ASSERT_EQ(f->store.tags().size(), 1);
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_S"));
    EXPECT_EQ(f->store.tags().first().unit, QString());
    historyOf(main).undo();
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_T7"));
    EXPECT_EQ(f->store.alarms().first().var, QStringLiteral("HMI_T7"));
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_T7")), 10);
    historyOf(main).redo();
    historyOf(main).redo();
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_S"));
    EXPECT_EQ(f->store.tags().first().unit, QStringLiteral("bar"));
    EXPECT_EQ(f->store.alarms().first().var, QStringLiteral("HMI_S"));
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_S")), 10);
}


// A tag whose last use was deleted in a screen's editor, renamed in its dialog (no question: nothing uses it),
// then Undo in that editor: the rename goes first, then the deletion brings the binding back on the tag as it
// was named then; Redo twice renames it and deletes it again, and the project saves and reopens so.
TEST_F(HmiProjectHistoryTest, AnEditorsUndoOfADeletionBeforeARenameOfTheUnusedTagTakesTheRenameFirst)
{
    HmiManagerFrame *f = frame();
    oneTag();
    HmiScreenEditor *main = shown(QStringLiteral("Main"), {bound(1, QStringLiteral("HMI_T7"))});
    ASSERT_NE(main, nullptr);
    main->canvasView()->selectIds({QStringLiteral("numeric_1")});
    QTest::keyClick(main->canvasView(), Qt::Key_Delete);
    settle();
    ASSERT_TRUE(main->currentDocument().elements.isEmpty());
    {
        ModalAnswerer boxes;
        DialogSteps dialogs({typeAndAccept("tagId", QStringLiteral("HMI_S"))});
        ASSERT_TRUE(f->editTagById(QStringLiteral("HMI_T7")));
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    }
    EXPECT_EQ(f->history()->undoAction()->text(), QStringLiteral("Undo Rename tag"));
    editorHistoryAction(main, true)->trigger();
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_T7"));
    EXPECT_TRUE(main->currentDocument().elements.isEmpty());
    editorHistoryAction(main, true)->trigger();
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_T7")), 1);
    editorHistoryAction(main, false)->trigger();
    EXPECT_TRUE(main->currentDocument().elements.isEmpty());
    editorHistoryAction(main, false)->trigger();
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_S"));
    EXPECT_EQ(editorsApartFromProject(f), QString());
    EXPECT_EQ(mainBoundToSAfterReopening(), 0);
}


// A screen deleted from the tree, then a tag it used renamed with its other uses: the frame's Undo takes the rename
// back, the other screen's editor's Undo brings the deleted screen back in its editor, binding the tag as named
// then; the tag renamed again reaches it too, and the project saves and reopens so.
TEST_F(HmiProjectHistoryTest, AScreenDeletedBeforeARenameComesBackAfterTheRenamesUndoBindingTheTagAsNamedThen)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = boundToOneTag();
    HmiScreenEditor *other = shown(QStringLiteral("Other"), {bound(1, QStringLiteral("HMI_T7"))});
    ASSERT_TRUE(main && other);
    {
        DialogSteps steps({});
        steps.replies = QStringList{QStringLiteral("Yes")};
        treeMenu(f, QStringLiteral("Main"), QStringLiteral("Delete"));
    }
    ASSERT_TRUE(renamedWithItsUses(QStringLiteral("HMI_T7"), QStringLiteral("HMI_S")));
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    ASSERT_EQ(f->store.tags().first().id, QStringLiteral("HMI_T7"));
    EXPECT_EQ(f->history()->undoAction()->text(), QStringLiteral("Undo Delete screen Main"));
    editorHistoryAction(other, true)->trigger();
    settle();
    HmiScreenEditor *back = f->openEditors().value(QStringLiteral("Main"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(elementsBoundTo(back->currentDocument(), QStringLiteral("HMI_T7")), 10);
    ASSERT_TRUE(renamedWithItsUses(QStringLiteral("HMI_T7"), QStringLiteral("HMI_S")));
    EXPECT_EQ(elementsBoundTo(back->currentDocument(), QStringLiteral("HMI_S")), 10);
    EXPECT_EQ(elementsBoundTo(f->store.documents().value(QStringLiteral("Main")), QStringLiteral("HMI_S")), 10);
    EXPECT_FALSE(f->history()->redoAction()->isEnabled());
    EXPECT_EQ(mainBoundToSAfterReopening(), 10);
}


// An alarm added on the alarm page, the tag renamed with its uses: Undo in the screen's editor takes the rename
// back, the frame's Undo the alarm; Redo in the editor brings the alarm back on the tag's first name, the frame's
// Redo renames it with the tag.
TEST_F(HmiProjectHistoryTest, AnAlarmUndoneAndRedoneAcrossARenameNamesTheTagAsNamedAtEachStep)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = boundToOneTag();
    ASSERT_NE(main, nullptr);
    f->resize(1000, 700);
    f->show();
    settle();
    {
        DialogSteps steps({fillAndAccept({{"alarmMessage", QStringLiteral("high")}, {"alarmVariable", QStringLiteral("HMI_T7")}})});
        ASSERT_TRUE(pressPageButton(f->alarmTable->parentWidget(), QStringLiteral("Add")));
    }
    ASSERT_TRUE(renamedWithItsUses(QStringLiteral("HMI_T7"), QStringLiteral("HMI_S")));
    ASSERT_EQ(f->store.alarms().first().var, QStringLiteral("HMI_S"));
    editorHistoryAction(main, true)->trigger();
    ASSERT_EQ(f->store.tags().first().id, QStringLiteral("HMI_T7"));
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    ASSERT_TRUE(f->store.alarms().isEmpty());
    editorHistoryAction(main, false)->trigger();
    ASSERT_EQ(f->store.alarms().size(), 1);
    EXPECT_EQ(f->store.alarms().first().var, QStringLiteral("HMI_T7"));
    EXPECT_TRUE(pressFrame(f, false).isEmpty());
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_S"));
    EXPECT_EQ(f->store.alarms().first().var, QStringLiteral("HMI_S"));
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_S")), 10);
}


// A screen renamed from the tree, the rename undone by the frame and redone in the screen's editor: the frame's
// Redo has nothing left to redo and is disabled.
TEST_F(HmiProjectHistoryTest, ARenameRedoneInAnEditorLeavesTheFramesRedoDisabled)
{
    HmiManagerFrame *f = frame();
    ASSERT_NE(shown(QStringLiteral("Main"), labels(1)), nullptr);
    {
        DialogSteps steps({answerInput(QStringLiteral("Start"))});
        treeMenu(f, QStringLiteral("Main"), QStringLiteral("Rename"));
    }
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    ASSERT_TRUE(f->history()->redoAction()->isEnabled());
    HmiScreenEditor *main = f->openEditors().value(QStringLiteral("Main"));
    ASSERT_NE(main, nullptr);
    editorHistoryAction(main, false)->trigger();
    settle();
    ASSERT_EQ(f->screenIds(), QStringList{QStringLiteral("Start")});
    EXPECT_FALSE(f->history()->redoAction()->isEnabled());
    EXPECT_EQ(f->history()->redoAction()->text(), QStringLiteral("Redo"));
}

// A tag renamed with its uses, an element duplicated in the screen after it: the frame's Undo takes the duplicate,
// the editor's Undo the rename (the ten bindings back on the first name), the editor's Redo twice both again:
// eleven bindings on the tag as renamed, in the project saved and reopened too.
TEST_F(HmiProjectHistoryTest, ADuplicateAfterARenameUndoneAndRedoneLeavesTheBindingsOnTheTag)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = boundToOneTag();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(renamedWithItsUses(QStringLiteral("HMI_T7"), QStringLiteral("HMI_S")));
    main->canvasView()->selectIds({QStringLiteral("numeric_1")});
    QTest::keyClick(main->canvasView(), Qt::Key_D, Qt::ControlModifier);
    settle();
    ASSERT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_S")), 11);
    EXPECT_TRUE(pressFrame(f, true).isEmpty());
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_S")), 10);
    editorHistoryAction(main, true)->trigger();
    ASSERT_EQ(f->store.tags().first().id, QStringLiteral("HMI_T7"));
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_T7")), 10);
    editorHistoryAction(main, false)->trigger();
    editorHistoryAction(main, false)->trigger();
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("HMI_S"));
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_S")), 11);
    EXPECT_EQ(elementsBoundTo(main->currentDocument(), QStringLiteral("HMI_T7")), 0);
    EXPECT_EQ(editorsApartFromProject(f), QString());
    EXPECT_EQ(mainBoundToSAfterReopening(), 11);
}
