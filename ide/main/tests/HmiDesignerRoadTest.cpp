// The designer road: a PLC with an integrated HMI, its HMI frame opened from
// the project tree, a first screen, a button placed, nudged, duplicated,
// undone and redone, and the screen deleted again, in the real main window.
#include <EnglishIdeEnvironment.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <hmidesigner/tests/HmiPageTabs.h>
#include <main/InnerMainFarme.h>
#include <main/MainWindow.h>
#include <app/StatusBarManager.h>
#include <frames/FrameHost.h>
#include <frames/tests/ModalAnswerer.h>
#include <foundation/files/tests/FolderFiles.h>
#include <hmi-schema/HmiPackBounds.h>
#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiOutlineList.h>
#include <hmidesigner/HmiProjectHistory.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/AddPlcDialog.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/scriptedit/ScriptCodeEdit.h>
#include <tavrel/store/HmiUiFontPack.h>
#include <app/Global.h>

#include "IdeFixture.h"
#include "Screenshot.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QWindow>

#include <atomic>
#include <memory>

namespace {

class HmiDesignerRoad : public IdeFixture
{
protected:
    // The HMI checks and the designer are compared in English.
    EnglishIdeLanguage english;
    void SetUp() override
    {
        IdeFixture::SetUp();
        installHmiDesigner();
    }
};

QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}

QStringList firstColumn(const QTableWidget *table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, 0) ? table->item(row, 0)->text() : QString());
    return texts;
}

QStringList ids(const HmiScreenEditor *editor)
{
    QStringList out;
    for (const HmiElement &element : editor->currentDocument().elements)
        out.append(element.id);
    return out;
}

// The share of pixels that differ by more than a few steps in a channel.
double differingShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1.0;
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            if (qAbs(qRed(l[x]) - qRed(r[x])) > 24 || qAbs(qGreen(l[x]) - qGreen(r[x])) > 24
                || qAbs(qBlue(l[x]) - qBlue(r[x])) > 24)
                ++differing;
        }
    }
    return double(differing) / (double(left.width()) * left.height());
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

} // namespace

TEST_F(HmiDesignerRoad, AFirstScreenIsDesignedUndoneRedoneAndDeleted)
{
    MainWindow window;
    window.resize(1600, 1000);
    window.show();
    const QString folder = box.filePath(QStringLiteral("Road")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    ProjectMag *project = window.project();
    ASSERT_TRUE(project);
    // The device dialog's QV110, a model whose description declares an integrated HMI.
    addDeviceOfModel(window, QStringLiteral("QV110"));
    ASSERT_EQ(project->plcs.size(), 1u);
    PLC_Project *plc = project->plcs.front();
    EXPECT_EQ(plc->name, QStringLiteral("PLC_0"));
    EXPECT_EQ(plc->type, QStringLiteral("QV110"));
    ASSERT_TRUE(plc->supportsHmi);

    // The HMI node under the PLC, with the module icon, opens the frame as a dock titled "HMI".
    QTreeWidgetItem *hmiNode = childNamed(findItem(window.projectTreeOfProject()->rootItem(), QStringLiteral("PLC_0")),
                                          QStringLiteral("HMI"));
    ASSERT_TRUE(hmiNode);
    EXPECT_FALSE(hmiNode->icon(0).isNull());
    auto *frame = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(frame);
    emit window.projectTreeOfProject()->itemDoubleClicked(hmiNode, 0);
    ASSERT_TRUE(window.innerWindow()->currentDock());
    EXPECT_EQ(window.innerWindow()->currentDock()->widget(), frame);
    EXPECT_EQ(frame->title(), QStringLiteral("HMI"));
    // The main window names a PLC's frames after their PLC.
    EXPECT_EQ(window.innerWindow()->currentDock()->windowTitle(), QStringLiteral("HMI[PLC_0]"));
    QStringList keys;
    for (int i = 0; i < frame->pageTabs()->count(); ++i)
        keys.append(frame->pageTabs()->tabBar()->tabData(i).toString());
    EXPECT_EQ(keys, QStringList({"screens", "templates", "dialogs", "nav", "alarms", "recipes", "trends", "users",
                                 "runtime", "tags", "scripts", "tasks", "connections", "locales", "resources"}));

    // "New screen" proposes Home; OK gives its editor, tree item, page row and the startup screen.
    QString proposed;
    {
        ModalAnswerer answerer([&proposed](QWidget *modal) {
            if (auto *edit = modal->findChild<QLineEdit *>())
                proposed = edit->text();
            if (auto *buttons = modal->findChild<QDialogButtonBox *>())
                buttons->button(QDialogButtonBox::Ok)->click();
            else
                modal->close();
        });
        frame->newScreenTriggered();
    }
    EXPECT_EQ(proposed, QStringLiteral("Home"));
    HmiScreenEditor *editor = frame->openEditors().value(QStringLiteral("Home"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->currentDocument().kind, QStringLiteral("page"));
    EXPECT_EQ(editor->currentDocument().width, 800);
    EXPECT_EQ(editor->currentDocument().height, 480);
    EXPECT_EQ(editor->fullPath(true), QStringLiteral("PLC_0/HMI/screens/Home"));
    ASSERT_TRUE(frame->screenTreeItem(QStringLiteral("Home")));
    EXPECT_EQ(frame->screenTreeItem(QStringLiteral("Home"))->parent()->text(0), QStringLiteral("Screens"));
    EXPECT_EQ(firstColumn(frame->screenTable), QStringList{"Home"});
    EXPECT_EQ(frame->store.index().startupScreenId, QStringLiteral("Home"));
    EXPECT_EQ(window.innerWindow()->currentDock()->widget(), editor);
    QCoreApplication::processEvents();

    // A double click on the palette's Button places button_1 at 24, 24 with the catalogue's defaults.
    QListWidgetItem *buttonItem = nullptr;
    for (QListWidget *grid : editor->paletteWidgetHost()->findChildren<QListWidget *>()) {
        for (int i = 0; i < grid->count() && !buttonItem; ++i) {
            if (grid->item(i)->data(Qt::UserRole).toString() == QLatin1String("Button"))
                buttonItem = grid->item(i);
        }
    }
    ASSERT_TRUE(buttonItem);
    emit buttonItem->listWidget()->itemDoubleClicked(buttonItem);
    ASSERT_EQ(ids(editor), QStringList{"button_1"});
    const HmiElement placed = editor->currentDocument().elements.first();
    const HmiComponentInfo *info = frame->componentCatalog().find(QStringLiteral("Button"));
    ASSERT_TRUE(info);
    EXPECT_EQ(placed.x, 24);
    EXPECT_EQ(placed.y, 24);
    EXPECT_EQ(QSize(placed.w, placed.h), QSize(info->defaultW, info->defaultH));
    for (auto it = info->defaultProps.constBegin(); it != info->defaultProps.constEnd(); ++it)
        EXPECT_EQ(placed.propString(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(editor->canvasView()->selectedIds(), QStringList{"button_1"});
    ASSERT_EQ(editor->outlineList()->model()->rowCount(), 1);
    EXPECT_EQ(editor->outlineList()->model()->index(0, 0).data().toString(), QStringLiteral("Button button_1"));
    // A button without a click action is the screen's one warning, added to the label.
    EXPECT_EQ(editor->screenWarnings(), QStringList{"Home: ACT-001 requires a click action (element button_1)"});
    EXPECT_EQ(editor->cursorPositionText(), QStringLiteral("button_1 (Button)  24, 24  %1 × %2  0°  Zoom 100%  ·  1 warning(s)")
                                                .arg(placed.w)
                                                .arg(placed.h));

    // The canvas as drawn: the golden picture, the button's fill and the page's surface beside it.
    QCoreApplication::processEvents();
    HmiCanvasView *canvas = editor->canvasView();
    canvas->setZoom(1.0);
    canvas->centerOn(QPointF(400, 240));
    QCoreApplication::processEvents();
    const QImage shot = canvas->grab().toImage();
    const QString golden = QStringLiteral(QUORVANTIS_TEST_DATA "/golden/hmi-road-canvas.png");
    if (qEnvironmentVariableIsSet("QUORVANTIS_WRITE_GOLDEN"))
        shot.save(golden);
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << golden.toStdString();
    // Text drawn by another font version may move a few hundred pixels; a
    // missing or misplaced button moves thousands.
    EXPECT_LT(differingShare(shot, expected), 0.002);
    const QPoint origin = canvas->viewport()->geometry().topLeft();
    auto probe = [&](const QPointF &scene) { return shot.pixelColor(origin + canvas->mapFromScene(scene)); };
    const HmiTheme &theme = frame->frameTheme();
    const QColor fill = theme.color(placed.propString(QStringLiteral("background"), QStringLiteral("primary")), QColor());
    EXPECT_TRUE(near(probe(QPointF(placed.x + 6, placed.y + placed.h / 2.0)), fill))
        << probe(QPointF(placed.x + 6, placed.y + placed.h / 2.0)).name().toStdString() << " " << fill.name().toStdString();
    const QColor surface = theme.color(QStringLiteral("surface"), QColor());
    EXPECT_TRUE(near(probe(QPointF(placed.x + placed.w + 20, placed.y + placed.h / 2.0 + 0.5)), surface))
        << probe(QPointF(placed.x + placed.w + 20, placed.y + placed.h / 2.0 + 0.5)).name().toStdString();
    saveScreenshot(window, QStringLiteral("hmi-designer-road.png"));

    // Shift+Right on the canvas moves it to x 32; Ctrl+D adds button_2 at 40, 32 with z 2.
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor->currentDocument().elementById("button_1")->x, 32);
    QTest::keyClick(canvas, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(ids(editor), QStringList({"button_1", "button_2"}));
    const HmiElement *copy = editor->currentDocument().elementById("button_2");
    EXPECT_EQ(QPoint(copy->x, copy->y), QPoint(40, 32));
    EXPECT_EQ(copy->z, 2);
    QCoreApplication::processEvents();
    const QJsonObject twoButtons = editor->currentDocument().toJson();

    QAction *undo = nullptr;
    for (QWidget *bar : editor->toolBars()) {
        for (QAction *action : bar->actions()) {
            if (action->text().startsWith(QLatin1String("Undo")))
                undo = action;
        }
    }
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Edit"));

    // Each undo and redo of the editor's tool bar takes the project's last step, shown at once; the project holds
    // the screen as the editor shows it.
    QAction *redo = nullptr;
    for (QWidget *bar : editor->toolBars()) {
        for (QAction *action : bar->actions()) {
            if (action->text().startsWith(QLatin1String("Redo")))
                redo = action;
        }
    }
    ASSERT_TRUE(redo);
    auto stepped = [&](bool back) {
        (back ? undo : redo)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->store.documents().value(QStringLiteral("Home")).elements.size(),
                  editor->currentDocument().elements.size());
        EXPECT_EQ(frame->screenDocument(QStringLiteral("Home")).toJson(), editor->currentDocument().toJson());
    };
    for (int i = 0; i < 3; ++i)
        stepped(true);
    EXPECT_TRUE(editor->currentDocument().elements.isEmpty());
    for (int i = 0; i < 3; ++i)
        stepped(false);
    EXPECT_EQ(editor->currentDocument().toJson(), twoButtons);

    // "Delete screen" answered Yes takes the editor, its tree item, page row and index entry.
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        frame->confirmDeleteScreen(QStringLiteral("Home"));
        EXPECT_EQ(answerer.texts, QStringList{"HMI|Delete screen Home?"});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame->openEditors().contains(QStringLiteral("Home")));
    EXPECT_FALSE(frame->screenTreeItem(QStringLiteral("Home")));
    EXPECT_TRUE(firstColumn(frame->screenTable).isEmpty());
    EXPECT_LT(frame->store.index().indexOfScreen(QStringLiteral("Home")), 0);
    EXPECT_TRUE(frame->store.index().startupScreenId.isEmpty());
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// The undo or redo action of the editor's tool bar, by the start of its text.
QAction *historyAction(HmiScreenEditor *editor, const QString &start)
{
    for (QWidget *bar : editor->toolBars()) {
        for (QAction *action : bar->actions()) {
            if (action->text().startsWith(start))
                return action;
        }
    }
    return nullptr;
}

// Where the tag's uses stand: the alarm's, pen's and recipe value's variable and each screen's binding and action.
QStringList usesOf(HmiManagerFrame *frame)
{
    QStringList uses = {hmiTestContent(frame->store).tags.first().id, hmiTestContent(frame->store).alarms.first().var,
                        hmiTestContent(frame->store).trends.first().pens.first().var, hmiTestContent(frame->store).recipes.first().params.first().var};
    for (const QString &screen : {QStringLiteral("Main"), QStringLiteral("Second")}) {
        const HmiDocument &document = frame->openEditors().value(screen)->currentDocument();
        uses << document.elements.at(0).bindings.first().var << document.elements.at(1).actions.first().var;
    }
    return uses;
}

// The keys pressed on the canvas of the editor shown in the window.
void pressOn(MainWindow &window, HmiScreenEditor *editor, const QKeySequence &keys)
{
    FrameHost::of(&window)->activateFrame(editor);
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    editor->canvasView()->setFocus();
    QTest::keySequence(editor->canvasView(), keys);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// A tag used by two screens, an alarm, a trend pen and a recipe value, renamed through its dialog with Yes:
// Ctrl+Z on one screen's canvas brings back the tag, the tables and both screens at once, and the redo key
// on the other screen takes the whole rename forth again. Once the other screen was edited after the
// rename, Ctrl+Z gives it its own step back and keeps that edit. Ctrl+S then writes the old id everywhere.
TEST_F(HmiDesignerRoad, OneCtrlZOfATagRenameBringsBackTheTagItsTablesAndEveryScreen)
{
    MainWindow window;
    window.resize(1600, 1000);
    window.show();
    const QString folder = box.filePath(QStringLiteral("Rename")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    addDeviceOfModel(window, QStringLiteral("QV110"));
    auto *frame = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    ASSERT_TRUE(frame);
    const QString was = QStringLiteral("HMI_Level");
    const QString now = QStringLiteral("HMI_Tank");
    HmiTag level;
    level.id = was;
    level.kind = QStringLiteral("internal");
    level.type = QStringLiteral("INT");
    hmiTestContent(frame->store).tags = {level};
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("high");
    alarm.var = was;
    alarm.message = QStringLiteral("Level high");
    hmiTestContent(frame->store).alarms = {alarm};
    HmiTrendDef trend;
    trend.id = QStringLiteral("levels");
    trend.pens = {{was, QStringLiteral("#ff0000")}};
    hmiTestContent(frame->store).trends = {trend};
    HmiRecipe recipe;
    recipe.id = QStringLiteral("fill");
    recipe.params = {{was, QStringLiteral("40")}};
    hmiTestContent(frame->store).recipes = {recipe};
    for (const QString &id : {QStringLiteral("Main"), QStringLiteral("Second")}) {
        bool created = false;
        auto *editor = qobject_cast<HmiScreenEditor *>(frame->ensureScreenEditorObject(id, &created, QStringLiteral("page")));
        ASSERT_TRUE(editor);
        editor->editDocument(QStringLiteral("Add"), [&](HmiDocument &document) {
            HmiElement numeric;
            numeric.id = QStringLiteral("numeric_1");
            numeric.type = QStringLiteral("Numeric");
            numeric.x = 40;
            numeric.y = 40;
            numeric.w = 120;
            numeric.h = 32;
            numeric.bindings.append({QStringLiteral("value"), was, QString(), QString()});
            HmiElement button;
            button.id = QStringLiteral("button_1");
            button.type = QStringLiteral("Button");
            button.x = 40;
            button.y = 120;
            button.w = 120;
            button.h = 40;
            button.actions.append({QStringLiteral("click"), QStringLiteral("setValue"), was, QJsonValue(1), QString(), QString()});
            document.elements = {numeric, button};
        });
    }
    frame->refreshTagGroups();
    HmiScreenEditor *main = frame->openEditors().value(QStringLiteral("Main"));
    HmiScreenEditor *second = frame->openEditors().value(QStringLiteral("Second"));
    ASSERT_TRUE(main && second);
    const QStringList before = {was, was, was, was, was, was, was, was};
    const QStringList after = {now, now, now, now, now, now, now, now};
    ASSERT_EQ(usesOf(frame), before);

    {
        ModalAnswerer answerer(renameTagWithItsUses(now));
        ASSERT_TRUE(frame->editTagById(was));
        EXPECT_EQ(answerer.texts.size(), 1) << answerer.texts.join('\n').toStdString();
    }
    EXPECT_EQ(usesOf(frame), after);

    QAction *undo = historyAction(main, QStringLiteral("Undo"));
    QAction *redo = historyAction(second, QStringLiteral("Redo"));
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Rename tag"));
    pressOn(window, main, undo->shortcut());
    EXPECT_EQ(usesOf(frame), before) << "one Ctrl+Z brings back the tag, the tables and both screens";
    EXPECT_EQ(frame->store.redoText(), QStringLiteral("Rename tag"));
    pressOn(window, second, redo->shortcut());
    EXPECT_EQ(usesOf(frame), after) << "the redo in the other screen takes it all forth again";
    EXPECT_EQ(frame->store.undoText(), QStringLiteral("Rename tag"));

    // The other screen edited after the rename: its elements moved one step right. Ctrl+Z in Main takes that move
    // first (the project's last step), then the rename.
    pressOn(window, second, QKeySequence(Qt::CTRL + Qt::Key_A));
    pressOn(window, second, QKeySequence(Qt::Key_Right));
    const int movedTo = second->currentDocument().elements.first().x;
    EXPECT_GT(movedTo, 40);
    pressOn(window, main, undo->shortcut());
    EXPECT_EQ(usesOf(frame), after);
    EXPECT_EQ(second->currentDocument().elements.first().x, movedTo - 1) << "the later edit is undone first";
    pressOn(window, main, undo->shortcut());
    EXPECT_EQ(usesOf(frame), before);

    ModalAnswerer quiet;
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    for (const QString &file : {QStringLiteral("screens/Main.json"), QStringLiteral("screens/Second.json"),
                                QStringLiteral("tags.json"), QStringLiteral("alarms.json"), QStringLiteral("trends.json"),
                                QStringLiteral("recipes.json")}) {
        QFile saved(folder + QStringLiteral("PLC_0/HMI/") + file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = saved.readAll();
        EXPECT_TRUE(bytes.contains(was.toUtf8()) && !bytes.contains(now.toUtf8())) << file.toStdString();
    }
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// The project's PLC_0 with its HMI frame and the screen Main of one lamp at 40, 40.
HmiScreenEditor *mainScreenWithALamp(MainWindow &window, const QString &folder, HmiManagerFrame **frame)
{
    window.resize(1600, 1000);
    window.show();
    if (!QDir().mkpath(folder) || !window.createProject(folder))
        return nullptr;
    addDeviceOfModel(window, QStringLiteral("QV110"));
    *frame = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    if (!*frame)
        return nullptr;
    bool created = false;
    auto *editor = qobject_cast<HmiScreenEditor *>(
        (*frame)->ensureScreenEditorObject(QStringLiteral("Main"), &created, QStringLiteral("page")));
    if (!editor)
        return nullptr;
    editor->editDocument(QStringLiteral("Add"), [](HmiDocument &document) {
        HmiElement lamp;
        lamp.id = QStringLiteral("lamp_1");
        lamp.type = QStringLiteral("Lamp");
        lamp.x = 40;
        lamp.y = 40;
        lamp.w = 40;
        lamp.h = 40;
        document.elements = {lamp};
    });
    return editor;
}

QJsonObject savedScreen(const QString &folder, const QString &screenId)
{
    QFile file(folder + QStringLiteral("PLC_0/HMI/screens/") + screenId + QStringLiteral(".json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The pages in the index's order and in the tree's, "Main Second | Main Second".
QString screenOrder(HmiManagerFrame *frame)
{
    QStringList inIndex;
    for (const HmiScreenRef &ref : frame->store.index().screens)
        inIndex.append(ref.screenId);
    QStringList inTree;
    QTreeWidgetItem *first = inIndex.isEmpty() ? nullptr : frame->screenTreeItem(inIndex.first());
    QTreeWidgetItem *group = first ? first->parent() : nullptr;
    for (int i = 0; group && i < group->childCount(); ++i)
        inTree.append(group->child(i)->text(0));
    return inIndex.join(' ') + QStringLiteral(" | ") + inTree.join(' ');
}

} // namespace

// A screen renamed from the project tree, then Ctrl+Z in its editor, its lamp moved by an arrow key and
// Ctrl+S: the undo takes the rename back as one step (the editor's id, the tree, the index), the move
// reaches the saved file under the screen's old id, and File > Open shows the HMI editable with the
// move; for a new id and for one that differs in case only.
TEST_F(HmiDesignerRoad, AScreenRenamedFromTheTreeThenUndoneInItsEditorKeepsTheLaterEditsThroughCtrlS)
{
    struct Case
    {
        const char *name;
        QString to;
    };
    for (const Case &c : {Case{"another id", QStringLiteral("Start")}, Case{"case only", QStringLiteral("MAIN")}}) {
        SCOPED_TRACE(c.name);
        MainWindow window;
        const QString folder = box.filePath(QStringLiteral("Rename_") + c.to) + QLatin1Char('/');
        HmiManagerFrame *frame = nullptr;
        HmiScreenEditor *editor = mainScreenWithALamp(window, folder, &frame);
        ASSERT_TRUE(editor);
        {
            ModalAnswerer answerer([&c](QWidget *modal) {
                if (auto *input = qobject_cast<QInputDialog *>(modal)) {
                    input->setTextValue(c.to);
                    input->accept();
                    return;
                }
                modal->close();
            });
            std::unique_ptr<QMenu> menu(frame->buildScreenMenu(QStringLiteral("Main")));
            QAction *rename = nullptr;
            for (QAction *action : menu->actions())
                rename = action->text() == QLatin1String("Rename") ? action : rename;
            ASSERT_TRUE(rename);
            rename->trigger();
            EXPECT_EQ(answerer.texts, QStringList());
        }
        ASSERT_EQ(frame->openEditors().value(c.to), editor);
        ASSERT_TRUE(frame->screenTreeItem(c.to));
        EXPECT_EQ(frame->screenTreeItem(c.to)->text(0), c.to);
        QAction *undo = historyAction(editor, QStringLiteral("Undo"));
        ASSERT_TRUE(undo);
        EXPECT_EQ(undo->text(), QStringLiteral("Undo Rename screen"));

        pressOn(window, editor, undo->shortcut());
        EXPECT_EQ(editor->currentDocument().screenId, QStringLiteral("Main"));
        EXPECT_EQ(frame->openEditors().value(QStringLiteral("Main")), editor);
        EXPECT_EQ(frame->store.index().screens.size(), 1);
        EXPECT_EQ(frame->store.index().screens.first().screenId, QStringLiteral("Main"));
        ASSERT_TRUE(frame->screenTreeItem(QStringLiteral("Main")));
        EXPECT_EQ(frame->screenTreeItem(QStringLiteral("Main"))->text(0), QStringLiteral("Main"));
        editor->canvasView()->selectIds({QStringLiteral("lamp_1")});
        pressOn(window, editor, QKeySequence(Qt::Key_Right));
        ASSERT_EQ(editor->currentDocument().elements.first().x, 41);

        QSignalSpy status(StatusBarManager::instance(), &StatusBarManager::statusBarMessageChanged);
        EXPECT_EQ(saveWithCtrlS(window), QStringList());
        bool saidSaved = false;
        for (const QList<QVariant> &message : status)
            saidSaved |= message.first().toString() == QLatin1String("The project was saved.");
        EXPECT_TRUE(saidSaved);
        const QJsonObject saved = savedScreen(folder, QStringLiteral("Main"));
        EXPECT_EQ(saved.value(QStringLiteral("screenId")).toString(), QStringLiteral("Main"));
        EXPECT_EQ(saved.value(QStringLiteral("elements")).toArray().at(0).toObject().value(QStringLiteral("x")).toInt(),
                  41);
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("PLC_0/HMI/screens/") + c.to + QStringLiteral(".json")));
        ASSERT_TRUE(window.closeProject(false));

        EXPECT_EQ(openThroughMenu(window, folder), QStringList());
        ASSERT_TRUE(window.project());
        auto *opened = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
        ASSERT_TRUE(opened);
        EXPECT_FALSE(opened->contentUnread()) << opened->readOnlyText().toStdString();
        EXPECT_EQ(opened->screenIds(), QStringList{QStringLiteral("Main")});
        EXPECT_EQ(opened->screenDocument(QStringLiteral("Main")).elements.first().x, 41);
        EXPECT_TRUE(window.closeProject(false));
    }
}

// A project listing Main and Other whose startup screen is Other, saved and opened by File > Open: the designer holds
// Other, File > Save Project of the project untouched writes the bytes it was read from, and after an edit Ctrl+S
// still writes Other as the startup screen.
TEST_F(HmiDesignerRoad, AProjectOpenedByFileOpenKeepsItsStartupScreenAndSavedUntouchedItsBytes)
{
    MainWindow window;
    const QString folder = box.filePath(QStringLiteral("Startup")) + QLatin1Char('/');
    HmiManagerFrame *frame = nullptr;
    ASSERT_TRUE(mainScreenWithALamp(window, folder, &frame));
    bool created = false;
    ASSERT_TRUE(frame->ensureScreenEditorObject(QStringLiteral("Other"), &created, QStringLiteral("page")));
    {
        QMenu menu;
        frame->fillStartupMenu(&menu);
        QAction *other = nullptr;
        for (QAction *entry : menu.actions())
            other = entry->text() == QLatin1String("Other") ? entry : other;
        ASSERT_TRUE(other);
        other->trigger();
    }
    ASSERT_EQ(frame->store.index().startupScreenId, QStringLiteral("Other"));
    EXPECT_EQ(saveThroughMenu(window), QStringList());
    ASSERT_TRUE(window.closeProject(false));
    const std::map<QString, QByteArray> disk = folderFiles(folder);
    const auto startupOnDisk = [&folder] {
        QFile index(folder + QStringLiteral("PLC_0/HMI/index.json"));
        return index.open(QIODevice::ReadOnly)
                   ? QJsonDocument::fromJson(index.readAll()).object().value(QStringLiteral("startupScreenId")).toString()
                   : QStringLiteral("unread");
    };
    ASSERT_EQ(startupOnDisk(), QStringLiteral("Other"));

    EXPECT_EQ(openThroughMenu(window, folder), QStringList());
    ASSERT_TRUE(window.project());
    auto *opened = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->screenIds(), (QStringList{QStringLiteral("Main"), QStringLiteral("Other")}));
    EXPECT_EQ(opened->store.index().startupScreenId, QStringLiteral("Other"));
    EXPECT_FALSE(opened->store.canUndo()) << opened->store.undoText().toStdString();
    EXPECT_EQ(saveThroughMenu(window), QStringList());
    EXPECT_TRUE(folderFiles(folder) == disk) << "File > Save Project of the project opened untouched";

    auto *main = qobject_cast<HmiScreenEditor *>(opened->openEditorForScreen(QStringLiteral("Main")));
    ASSERT_TRUE(main);
    main->editDocument(QStringLiteral("Move"), [](HmiDocument &document) { document.elements.first().x += 1; });
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(startupOnDisk(), QStringLiteral("Other"));
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// The keys pressed on a widget of the HMI frame, the frame the active one of the window.
void pressOnFrame(MainWindow &window, HmiManagerFrame *frame, QWidget *on, const QKeySequence &keys)
{
    FrameHost::of(&window)->activateFrame(frame);
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    on->setFocus();
    QTest::keySequence(on, keys);
    QCoreApplication::processEvents();
}

// The alarm page's Add pressed, its dialog given the message and accepted; the texts of the message boxes shown.
QStringList addAlarmOnItsPage(HmiManagerFrame *frame, const QString &message)
{
    ModalAnswerer answerer([&message](QWidget *modal) {
        if (auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("alarmMessage"))) {
            edit->setText(message);
            QTimer::singleShot(0, modal, [modal] { answerWith(QDialogButtonBox::Ok)(modal); });
            return;
        }
        modal->close();
    });
    QPushButton *add = nullptr;
    for (QPushButton *button : frame->alarmTable->parentWidget()->findChildren<QPushButton *>())
        add = button->text() == QLatin1String("Add") ? button : add;
    EXPECT_TRUE(add);
    if (add)
        add->click();
    return answerer.texts;
}

// The Edit menu's entry of that text as the menu shows it when opened; null when it holds none.
QAction *editMenuEntry(MainWindow &window, const QString &text)
{
    auto *menu = window.findChild<QMenu *>(QStringLiteral("menuEdit"));
    if (!menu)
        return nullptr;
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    QAction *found = nullptr;
    for (QAction *entry : menu->actions())
        found = entry->text() == text ? entry : found;
    menu->hide();
    return found;
}

QStringList savedAlarmIds(const QString &folder)
{
    QFile file(folder + QStringLiteral("PLC_0/HMI/alarms.json"));
    QStringList ids;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QJsonValue &alarm : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("alarms")).toArray())
            ids.append(alarm.toObject().value(QStringLiteral("id")).toString());
    }
    return ids;
}

} // namespace

// An alarm added with its page's Add button is the project's step "Add alarm": with the HMI frame the active
// one, Ctrl+Z takes it back and its page shows it gone, the redo key brings it back, and the undo and redo
// entries of the frame's tool bar name the step and are enabled only while there is one. A screen editor
// made active takes the same history's last step with Ctrl+Z and Ctrl+Y. Ctrl+S saves what the page shows; an
// Add the panel's bound refuses is no step.
TEST_F(HmiDesignerRoad, AnAlarmAddedOnItsPageIsUndoneAndRedoneByTheIdesKeysAndSavedAsShown)
{
    MainWindow window;
    const QString folder = box.filePath(QStringLiteral("ProjectUndo")) + QLatin1Char('/');
    HmiManagerFrame *frame = nullptr;
    HmiScreenEditor *editor = mainScreenWithALamp(window, folder, &frame);
    ASSERT_TRUE(editor);
    FrameHost::of(&window)->activateFrame(frame);
    showHmiPage(frame->pageTabs(), QStringLiteral("alarms"));
    QAction *undo = frame->findChild<QAction *>(QStringLiteral("hmiProjectUndo"));
    QAction *redo = frame->findChild<QAction *>(QStringLiteral("hmiProjectRedo"));
    ASSERT_TRUE(undo && redo);
    const auto shownIn = [&window](QAction *action) {
        for (QToolBar *bar : window.findChildren<QToolBar *>()) {
            if (bar->isVisible() && bar->actions().contains(action))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(shownIn(undo) && shownIn(redo)) << "on the window's tool bar while the HMI frame is active";
    // The screen made and its lamp added are the project's first steps.
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Add"));
    EXPECT_FALSE(redo->isEnabled());

    EXPECT_EQ(addAlarmOnItsPage(frame, QStringLiteral("Tank high")), QStringList());
    ASSERT_EQ(frame->store.alarms().size(), 1);
    const QString id = frame->store.alarms().first().id;
    EXPECT_EQ(firstColumn(frame->alarmTable), QStringList{id});
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Add alarm"));

    pressOnFrame(window, frame, frame->alarmTable, undo->shortcut());
    EXPECT_TRUE(frame->store.alarms().isEmpty());
    EXPECT_EQ(firstColumn(frame->alarmTable), QStringList()) << "the page shows the alarm gone";
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Add"));
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("Redo Add alarm"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(savedAlarmIds(folder), QStringList()) << "Ctrl+S saves what the page shows";

    // The Edit menu's entries are the frame's own, named alike.
    QAction *menuRedo = editMenuEntry(window, QStringLiteral("Redo Add alarm"));
    ASSERT_TRUE(menuRedo);
    EXPECT_TRUE(menuRedo->isEnabled());
    ASSERT_TRUE(editMenuEntry(window, QStringLiteral("Undo Add")));
    EXPECT_TRUE(editMenuEntry(window, QStringLiteral("Undo Add"))->isEnabled());
    menuRedo->trigger();
    EXPECT_EQ(firstColumn(frame->alarmTable), QStringList{id});
    QAction *menuUndo = editMenuEntry(window, QStringLiteral("Undo Add alarm"));
    ASSERT_TRUE(menuUndo);
    menuUndo->trigger();
    EXPECT_EQ(firstColumn(frame->alarmTable), QStringList());

    pressOnFrame(window, frame, frame->alarmTable, redo->shortcut());
    ASSERT_EQ(frame->store.alarms().size(), 1);
    EXPECT_EQ(frame->store.alarms().first().message, QStringLiteral("Tank high"));
    EXPECT_EQ(firstColumn(frame->alarmTable), QStringList{id});
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Add alarm"));
    EXPECT_FALSE(redo->isEnabled());

    // The screen editor made active takes the same history's last step, the alarm, and its Ctrl+Y brings it again.
    ASSERT_EQ(ids(editor), QStringList{QStringLiteral("lamp_1")});
    pressOn(window, editor, QKeySequence::Undo);
    EXPECT_TRUE(frame->store.alarms().isEmpty()) << "the editor's Ctrl+Z took the alarm";
    EXPECT_EQ(ids(editor), QStringList{QStringLiteral("lamp_1")});
    EXPECT_FALSE(shownIn(undo)) << "the HMI frame's entries leave the window with their frame";
    pressOn(window, editor, QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(frame->store.alarms().size(), 1);

    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(savedAlarmIds(folder), QStringList{id});

    // An Add the panel would not read is refused with its reason and is no step.
    const auto fileBytes = [frame] {
        return int(QJsonDocument(frame->store.rootFileJson(QStringLiteral("alarms.json"), true)).toJson(QJsonDocument::Indented).size());
    };
    hmiTestContent(frame->store).alarms.first().description = QString(int(Hmi::kMaxPackJsonBytes) - 500 - fileBytes(), 'd');
    const QStringList refused = addAlarmOnItsPage(frame, QString(1000, QLatin1Char('m')));
    ASSERT_EQ(refused.size(), 1) << refused.join('\n').toStdString();
    EXPECT_TRUE(refused.first().contains(QStringLiteral("Not changed: alarms.json would hold "))) << refused.first().left(200).toStdString();
    EXPECT_EQ(frame->store.alarms().size(), 1);
    EXPECT_EQ(frame->store.undoCount(), 3) << "the new screen, its lamp and the alarm";
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Add alarm"));
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(window.closeProject(false));
}

// A screen moved with the tree's "Move later" is the project's step: with the HMI frame active and the focus
// in the project tree, Ctrl+Z puts the screens back in their order, in the index and in the tree, and the
// Edit menu's Redo moves them again.
TEST_F(HmiDesignerRoad, AScreenMovedInTheTreeIsUndoneByCtrlZInTheTree)
{
    MainWindow window;
    const QString folder = box.filePath(QStringLiteral("TreeUndo")) + QLatin1Char('/');
    HmiManagerFrame *frame = nullptr;
    ASSERT_TRUE(mainScreenWithALamp(window, folder, &frame));
    bool created = false;
    ASSERT_TRUE(frame->ensureScreenEditorObject(QStringLiteral("Second"), &created, QStringLiteral("page")));
    const auto order = [frame] { return screenOrder(frame); };
    ASSERT_EQ(order(), QStringLiteral("Main Second | Main Second"));
    {
        std::unique_ptr<QMenu> menu(frame->buildScreenMenu(QStringLiteral("Main")));
        QAction *later = nullptr;
        for (QAction *action : menu->actions())
            later = action->text() == QLatin1String("Move later") ? action : later;
        ASSERT_TRUE(later);
        later->trigger();
    }
    ASSERT_EQ(order(), QStringLiteral("Second Main | Second Main"));

    pressOnFrame(window, frame, window.projectTreeOfProject(), QKeySequence::Undo);
    EXPECT_EQ(order(), QStringLiteral("Main Second | Main Second"));
    QAction *menuRedo = editMenuEntry(window, QStringLiteral("Redo Edit index.json"));
    ASSERT_TRUE(menuRedo);
    menuRedo->trigger();
    EXPECT_EQ(order(), QStringLiteral("Second Main | Second Main"));
    EXPECT_TRUE(window.closeProject(false));
}

// A screen moved in the tree, then another duplicated from the tree: with the focus in the project tree,
// Ctrl+Z takes the duplicate back first (its editor closes with it), then the move; Ctrl+Y brings both back,
// and Ctrl+S saves every screen the tree shows, the duplicate with its lamp.
TEST_F(HmiDesignerRoad, ADuplicateAfterAMoveInTheTreeIsUndoneFirstAndCtrlSSavesEveryScreen)
{
    MainWindow window;
    const QString folder = box.filePath(QStringLiteral("TreeDuplicate")) + QLatin1Char('/');
    HmiManagerFrame *frame = nullptr;
    ASSERT_TRUE(mainScreenWithALamp(window, folder, &frame));
    bool created = false;
    ASSERT_TRUE(frame->ensureScreenEditorObject(QStringLiteral("Second"), &created, QStringLiteral("page")));
    const auto order = [frame] { return screenOrder(frame); };
    const auto choose = [frame](const QString &screenId, const QString &text) {
        std::unique_ptr<QMenu> menu(frame->buildScreenMenu(screenId));
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions())
            chosen = action->text() == text ? action : chosen;
        ASSERT_TRUE(chosen);
        chosen->trigger();
        QCoreApplication::processEvents();
    };
    choose(QStringLiteral("Main"), QStringLiteral("Move later"));
    ASSERT_EQ(order(), QStringLiteral("Second Main | Second Main"));
    choose(QStringLiteral("Main"), QStringLiteral("Duplicate"));
    ASSERT_EQ(order(), QStringLiteral("Second Main Main_2 | Second Main Main_2"));

    pressOnFrame(window, frame, window.projectTreeOfProject(), QKeySequence::Undo);
    EXPECT_EQ(order(), QStringLiteral("Second Main | Second Main"));
    EXPECT_FALSE(frame->openEditors().value(QStringLiteral("Main_2")));
    pressOnFrame(window, frame, window.projectTreeOfProject(), QKeySequence::Undo);
    EXPECT_EQ(order(), QStringLiteral("Main Second | Main Second"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    pressOnFrame(window, frame, window.projectTreeOfProject(), QKeySequence::Redo);
    pressOnFrame(window, frame, window.projectTreeOfProject(), QKeySequence::Redo);
    EXPECT_EQ(order(), QStringLiteral("Second Main Main_2 | Second Main Main_2"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    const QJsonArray saved = savedScreen(folder, QStringLiteral("Main_2")).value(QStringLiteral("elements")).toArray();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("lamp_1"));
    EXPECT_TRUE(window.closeProject(false));
}

// A screen renamed from the tree after the screens were reordered, then the rename undone and redone in its
// editor: the tree lists the screens in the index's order each time.
TEST_F(HmiDesignerRoad, TheTreeKeepsTheIndexsOrderThroughARenamesUndoAndRedo)
{
    MainWindow window;
    const QString folder = box.filePath(QStringLiteral("TreeRenameOrder")) + QLatin1Char('/');
    HmiManagerFrame *frame = nullptr;
    HmiScreenEditor *main = mainScreenWithALamp(window, folder, &frame);
    ASSERT_TRUE(main);
    bool created = false;
    ASSERT_TRUE(frame->ensureScreenEditorObject(QStringLiteral("Other"), &created, QStringLiteral("page")));
    frame->moveScreen(QStringLiteral("Other"), 0);
    ASSERT_EQ(screenOrder(frame), QStringLiteral("Other Main | Other Main"));
    ASSERT_TRUE(frame->renameScreen(QStringLiteral("Main"), QStringLiteral("Start"), nullptr));
    EXPECT_EQ(screenOrder(frame), QStringLiteral("Other Start | Other Start"));
    frame->history()->undoAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(screenOrder(frame), QStringLiteral("Other Main | Other Main"));
    frame->history()->redoAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(screenOrder(frame), QStringLiteral("Other Start | Other Start"));
    EXPECT_TRUE(window.closeProject(false));
}

// An edit in an open editor is the project's own at once: the project holds the screen as the editor shows it
// before any save, and Ctrl+S writes it so.
TEST_F(HmiDesignerRoad, AnEditorsEditIsTheProjectsAtOnceAndCtrlSWritesIt)
{
    MainWindow window;
    const QString folder = box.filePath(QStringLiteral("Unwritten")) + QLatin1Char('/');
    HmiManagerFrame *frame = nullptr;
    HmiScreenEditor *editor = mainScreenWithALamp(window, folder, &frame);
    ASSERT_TRUE(editor);
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    editor->canvasView()->selectIds({QStringLiteral("lamp_1")});
    pressOn(window, editor, QKeySequence(Qt::Key_Right));
    ASSERT_EQ(editor->currentDocument().elements.first().x, 41);
    EXPECT_EQ(frame->store.documents().value(QStringLiteral("Main")).elements.first().x, 41);
    EXPECT_EQ(frame->store.undoText(), QStringLiteral("Move"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    const QJsonArray saved = savedScreen(folder, QStringLiteral("Main")).value(QStringLiteral("elements")).toArray();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().toObject().value(QStringLiteral("x")).toInt(), 41);
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// How many times the window's timer fired, and whether it had fired while the HMI's font was being made.
std::atomic<int> windowTicks{0};
std::atomic<bool> tickedDuringTheFont{false};

// The font packer as the save runs it, once the window's timer has fired (at most 20 s later): on the window's
// thread it never fires meanwhile.
bool packFontOnceTheWindowTicked(const HmiProjectStore &store, const QString &packRoot, const QString &projectDir,
                                 QString *error)
{
    QElapsedTimer waited;
    waited.start();
    while (windowTicks.load() == 0 && waited.elapsed() < 20000)
        QThread::msleep(5);
    tickedDuringTheFont = windowTicks.load() > 0;
    return hmiPackFullUiFont(store, packRoot, projectDir, error);
}

} // namespace

// Compile with "Save project before build" writes the HMI's pack and makes its font (a run of fontTools, seconds
// long on a project saved by an earlier version) on the save's worker: the window's timers go on meanwhile, and
// the saved pack holds the font.
TEST_F(HmiDesignerRoad, TheBuildsSaveMakesTheHmiFontWhileTheWindowGoesOn)
{
    MainWindow window;
    const QString folder = box.filePath(QStringLiteral("Font")) + QLatin1Char('/');
    HmiManagerFrame *frame = nullptr;
    ASSERT_TRUE(mainScreenWithALamp(window, folder, &frame));
    Global_Param &params = Global::instance()->params;
    const QVariant saveOnBuild = params.value(QStringLiteral("SAVE_ON_BUILD"));
    ASSERT_TRUE(params.setValue(QStringLiteral("SAVE_ON_BUILD"), true).ok());
    QFile::remove(folder + QStringLiteral("PLC_0/HMI/fonts/ui.ttf"));
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [] { ++windowTicks; });
    windowTicks = 0;
    tickedDuringTheFont = false;
    const HmiUiFontPacker previous = hmiSetUiFontPacker(&packFontOnceTheWindowTicked);
    ticking.start(5);
    ModalAnswerer answerer;
    window.findChild<QAction *>(QStringLiteral("actionChangle"))->trigger();
    ticking.stop();
    hmiSetUiFontPacker(previous);
    (void)params.setValue(QStringLiteral("SAVE_ON_BUILD"), saveOnBuild);
    EXPECT_TRUE(tickedDuringTheFont);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("PLC_0/HMI/fonts/ui.ttf")).size() > 0);
    EXPECT_TRUE(window.closeProject(false));
}

// Until its frame is first opened, the HMI is a window of its own that is not
// on screen: what its node's menu opens stands over the IDE's window all the
// same, not at the screen's corner.
TEST_F(HmiDesignerRoad, TheHmiNodesDialogsOpenOverTheIdeWindowBeforeItsFrameIsOpened)
{
    MainWindow window;
    window.resize(700, 500);
    window.move(80, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString folder = box.filePath(QStringLiteral("Corner")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    addDeviceOfModel(window, QStringLiteral("QV110"));
    ASSERT_EQ(window.project()->plcs.size(), 1u);
    auto *frame = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    ASSERT_TRUE(frame);
    ASSERT_FALSE(frame->isVisible());
    const QPoint centre = window.frameGeometry().center();
    QStringList misplaced;
    int seen = 0;
    ModalAnswerer answerer([&](QWidget *modal) {
        ++seen;
        const QWindow *over = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr;
        const QPoint off = modal->frameGeometry().center() - centre;
        if (over != window.windowHandle() || off.manhattanLength() > 40)
            misplaced << QStringLiteral("%1 at %2,%3").arg(modal->windowTitle()).arg(modal->x()).arg(modal->y());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    std::unique_ptr<QMenu> menu(frame->buildTreeMenu());
    const QStringList entries{QStringLiteral("New screen"), QStringLiteral("New template"),
                              QStringLiteral("New dialog"),
                              QStringLiteral("Communication settings")};
    for (QAction *entry : menu->actions())
        if (entries.contains(entry->text()))
            entry->trigger();
    EXPECT_EQ(seen, entries.size());
    EXPECT_TRUE(misplaced.isEmpty()) << misplaced.join('\n').toStdString();
}

// The Scripts page's Add opens the script library dialog, and its Edit the
// script editor, whose line-number gutter paints the numbers of the lines in
// the IDE, where the ST editor's gutter is a class of its own.
TEST_F(HmiDesignerRoad, TheScriptEditorsGutterNumbersTheLines)
{
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    const QString folder = box.filePath(QStringLiteral("Scripts")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    addDeviceOfModel(window, QStringLiteral("QV110"));
    ASSERT_EQ(window.project()->plcs.size(), 1u);
    auto *frame = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    ASSERT_TRUE(frame);
    QTreeWidgetItem *hmiNode = childNamed(
        findItem(window.projectTreeOfProject()->rootItem(), QStringLiteral("PLC_0")), QStringLiteral("HMI"));
    ASSERT_TRUE(hmiNode);
    emit window.projectTreeOfProject()->itemDoubleClicked(hmiNode, 0);
    showHmiPage(frame->pageTabs(), QStringLiteral("scripts"));
    QPushButton *add = nullptr;
    for (QPushButton *button : frame->scriptTable->parentWidget()->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Add"))
            add = button;
    ASSERT_TRUE(add);

    QImage gutterShot;
    int gutterWidth = 0;
    int wanted = 0;
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        if (auto *code = dialog->findChild<ScriptCodeEdit *>()) {
            code->setPlainText(QStringLiteral("hmi.write('Speed', 1);\nhmi.write('Level', 2);\nhmi.write('Mode', 3);"));
            QCoreApplication::processEvents();
            auto *gutter = code->findChild<LineNumberArea *>();
            if (gutter) {
                gutterWidth = gutter->sizeHint().width();
                wanted = code->lineNumberAreaWidth();
                gutterShot = gutter->grab().toImage();
            }
            saveScreenshot(*dialog, QStringLiteral("hmi-edit-script.png"));
            dialog->reject();
            return;
        }
        // The script library dialog: its Edit opens the script editor, then it is left.
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Edit")) {
                QTimer::singleShot(0, dialog, [button, dialog] {
                    button->click();
                    dialog->reject();
                });
                return;
            }
        }
        dialog->reject();
    });
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_FALSE(gutterShot.isNull()) << "the script editor with its gutter opened";
    EXPECT_GT(wanted, 0);
    EXPECT_EQ(gutterWidth, wanted);
    // The numbers are drawn in grey on the gutter's light ground.
    int grey = 0;
    const QImage pixels = gutterShot.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (qGray(pixels.pixel(x, y)) < 0xc0)
                ++grey;
    EXPECT_GT(grey, 10);
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// A double click on the row as the mouse gives it.
void doubleClickRow(QTreeWidget *tree, QTreeWidgetItem *row)
{
    tree->scrollToItem(row);
    const QPoint on = tree->visualItemRect(row).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    QCoreApplication::processEvents();
}

} // namespace

// New project, Add Device, a double click on HMI and then on Main, in a
// window as wide as a screen of 1600 by 900: the window keeps its width and
// the project tree its own; the designer's rows of buttons scroll sideways
// where the frame is narrower than they are.
TEST_F(HmiDesignerRoad, TheWindowKeepsItsWidthAndTheTreeItsOwnWithTheDesignerOpen)
{
    struct BuildParts
    {
        BuildParts() { installBuildParts(); }
        ~BuildParts() { uninstallBuildParts(); }
    } parts;
    MainWindow window;
    window.setGeometry(0, 0, 1600, 900);
    window.show();
    const QString folder = box.filePath(QStringLiteral("Size")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    addDeviceOfModel(window, QStringLiteral("QV110"));
    ProjectTree *tree = window.projectTreeOfProject();
    QCoreApplication::processEvents();
    const int treeWidth = tree->width();
    QTreeWidgetItem *plcNode = findItem(tree->rootItem(), QStringLiteral("PLC_0"));
    QTreeWidgetItem *hmiNode = childNamed(plcNode, QStringLiteral("HMI"));
    QTreeWidgetItem *mainNode = childNamed(plcNode, QStringLiteral("Main"));
    ASSERT_TRUE(hmiNode && mainNode);
    for (QTreeWidgetItem *node : {hmiNode, mainNode}) {
        SCOPED_TRACE(node->text(0).toStdString());
        doubleClickRow(tree, node);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.width(), 1600);
        EXPECT_EQ(tree->width(), treeWidth);
    }
    saveScreenshot(window, QStringLiteral("hmi-designer-and-main-in-1600.png"));

    // The screens page's row in a narrower window: the frame takes the width left, the row scrolls.
    doubleClickRow(tree, hmiNode);
    window.resize(1000, 700);
    QCoreApplication::processEvents();
    auto *frame = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(window.width(), 1000);
    QPushButton *newScreen = nullptr;
    for (QPushButton *button : frame->pageTabs()->widget(0)->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("New screen"))
            newScreen = button;
    }
    ASSERT_TRUE(newScreen);
    auto *strip = qobject_cast<QScrollArea *>(newScreen->parentWidget()->parentWidget()->parentWidget());
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->horizontalScrollBar()->isVisible());
    EXPECT_GE(strip->height(), newScreen->height() + strip->horizontalScrollBar()->height());
    saveScreenshot(*frame, QStringLiteral("hmi-designer-screens-row-scrolls.png"));
}

namespace {

// The PLC's global Pump at D100, a structure with the BOOL member On.
void declarePump(PLC_Project *plc)
{
    const PLC_DataType pumpType(QStringLiteral("PumpT"), {{QStringLiteral("On"), PLC_DataType(PLC_TypeKind::Bool)}},
                                PLC_TypeKind::Struct, false);
    auto pump = std::make_shared<PLC_Var>(plc, QStringLiteral("Pump"), pumpType);
    pump->setAddress(QStringLiteral("D100"));
    plc->globalVars.push_back(pump);
}

} // namespace

// The assistant's write in a screen's editor that binds its lamp to a PLC variable's member makes the member's tag
// with the screen: one step of the project. With the HMI frame the active one, Ctrl+Z takes the tag, the
// connections and the lamp's binding back at once (the editor shows it unbound), the redo key brings them
// again, and Ctrl+S saves each as shown.
TEST_F(HmiDesignerRoad, TheAssistantsWriteInAnEditorIsUndoneWithItsTagsByCtrlZOnTheFrame)
{
    MainWindow window;
    const QString folder = box.filePath(QStringLiteral("ProjectAssistant")) + QLatin1Char('/');
    HmiManagerFrame *frame = nullptr;
    HmiScreenEditor *editor = mainScreenWithALamp(window, folder, &frame);
    ASSERT_TRUE(editor);
    declarePump(window.project()->plcs.front());
    const QVector<HmiTag> tagsBefore = frame->store.tags();
    const QVector<HmiConnection> connectionsBefore = frame->store.connections();
    AiFrameContext upsert;
    upsert.upsert = true;
    const AiFrameWriteResult written = editor->aiWriteContent(
        R"({"elements":[{"id":"lamp_1","bindings":[{"prop":"active","var":"Pump.On"}]}]})", upsert);
    ASSERT_TRUE(written.ok) << written.errorCode.toStdString() << " " << written.message.toStdString() << QJsonDocument(written.data).toJson().toStdString();
    ASSERT_EQ(frame->store.tags().size(), tagsBefore.size() + 1);
    const auto lampBinding = [editor] { return editor->currentDocument().elements.at(0).bindings.value(0).var; };
    const auto savedLampBindings = [&folder] {
        const QJsonArray elements = savedScreen(folder, QStringLiteral("Main")).value(QStringLiteral("elements")).toArray();
        return elements.at(0).toObject().value(QStringLiteral("bindings")).toArray().size();
    };
    const QString tag = lampBinding();
    ASSERT_NE(hmiFindTag(frame->store.tags(), tag), nullptr);
    QAction *undo = frame->findChild<QAction *>(QStringLiteral("hmiProjectUndo"));
    QAction *redo = frame->findChild<QAction *>(QStringLiteral("hmiProjectRedo"));
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Assistant's write of Main"));
    const QVector<HmiConnection> connectionsWritten = frame->store.connections();

    showHmiPage(frame->pageTabs(), QStringLiteral("tags"));
    pressOnFrame(window, frame, frame->tagTable, undo->shortcut());
    EXPECT_EQ(hmiFindTag(frame->store.tags(), tag), nullptr);
    EXPECT_EQ(frame->store.tags().size(), tagsBefore.size());
    EXPECT_EQ(frame->store.connections().size(), connectionsBefore.size());
    EXPECT_EQ(lampBinding(), QString()) << "the editor shows the lamp as before the write";
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(savedLampBindings(), 0);

    pressOnFrame(window, frame, frame->tagTable, redo->shortcut());
    EXPECT_NE(hmiFindTag(frame->store.tags(), tag), nullptr);
    EXPECT_EQ(frame->store.connections().size(), connectionsWritten.size());
    EXPECT_EQ(lampBinding(), tag);
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(savedLampBindings(), 1);
    EXPECT_TRUE(window.closeProject(false));
}

// A lamp bound to a PLC variable's member that no tag stands for yet: Ctrl+S writes the member's automatic tag, its
// connection and the binding naming it into the pack, and leaves the project as it was: no tag, no connection, no
// step, the editor's binding as typed. A second Ctrl+S writes the same files again.
TEST_F(HmiDesignerRoad, CtrlSWritesTheAutomaticTagsOfABindingIntoThePackNotIntoTheProject)
{
    MainWindow window;
    const QString folder = box.filePath(QStringLiteral("ProjectDerived")) + QLatin1Char('/');
    HmiManagerFrame *frame = nullptr;
    HmiScreenEditor *editor = mainScreenWithALamp(window, folder, &frame);
    ASSERT_TRUE(editor);
    declarePump(window.project()->plcs.front());
    editor->editDocument(QStringLiteral("Bind"), [](HmiDocument &document) {
        document.elements[0].bindings = {{QStringLiteral("active"), QStringLiteral("Pump.On"), QString(), QString()}};
    });
    QAction *undo = frame->findChild<QAction *>(QStringLiteral("hmiProjectUndo"));
    ASSERT_TRUE(undo);
    const QString undoText = undo->text();
    const int steps = frame->store.undoCount();
    const QVector<HmiTag> tagsBefore = frame->store.tags();
    const QVector<HmiConnection> connectionsBefore = frame->store.connections();

    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    const auto savedFile = [&folder](const char *file) {
        QFile saved(folder + QStringLiteral("PLC_0/HMI/") + QLatin1String(file));
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    };
    const QString bound = savedScreen(folder, QStringLiteral("Main"))
                              .value(QStringLiteral("elements")).toArray().at(0).toObject()
                              .value(QStringLiteral("bindings")).toArray().at(0).toObject()
                              .value(QStringLiteral("var")).toString();
    ASSERT_FALSE(bound.isEmpty());
    const QJsonArray savedTags = QJsonDocument::fromJson(savedFile("tags.json")).object().value(QStringLiteral("tags")).toArray();
    QJsonObject savedTag;
    for (const QJsonValue &tag : savedTags) {
        if (tag.toObject().value(QStringLiteral("id")).toString() == bound)
            savedTag = tag.toObject();
    }
    EXPECT_FALSE(savedTag.isEmpty()) << "the pack holds the tag its binding names: " << bound.toStdString();
    const QJsonArray savedConnections =
        QJsonDocument::fromJson(savedFile("connections.json")).object().value(QStringLiteral("connections")).toArray();
    EXPECT_GT(savedConnections.size(), connectionsBefore.size());

    EXPECT_EQ(frame->store.tags().size(), tagsBefore.size());
    EXPECT_EQ(frame->store.connections().size(), connectionsBefore.size());
    EXPECT_EQ(frame->store.undoCount(), steps);
    EXPECT_EQ(undo->text(), undoText);
    EXPECT_EQ(editor->currentDocument().elements.at(0).bindings.value(0).var, QStringLiteral("Pump.On"));

    const QByteArray tagsSaved = savedFile("tags.json");
    const QByteArray connectionsSaved = savedFile("connections.json");
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(savedFile("tags.json"), tagsSaved);
    EXPECT_EQ(savedFile("connections.json"), connectionsSaved);
}
