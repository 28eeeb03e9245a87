// The HMI designer's heavy paths: the property tree of a selected element with
// 30 properties (one rebuild, which refills the shown tree, the same tree made
// anew, and one apply) beside a plain QTreeWidget of 30 line edit rows, the listing of the PLC variables, the binding checks of a
// 200-screen project and the load of a 200-screen project folder (200 editors
// made; the resident memory it adds is reported). Targets: rebuild under 30 ms,
// apply under 10 ms, listing under 50 ms, checks under 500 ms, load under 5 s.
// The lists: the Tags page refreshed with 10,000 tags (under 200 ms), the tags
// sheet written and read with 10,000 rows beside openpyxl doing the same (each
// under 2 s and within 3x of openpyxl), one page search over 10,000 rows (under
// 30 ms), one tag's unit edited among 50,000 through the Tags page and the tag dialog, a thumbnail of a 300-element screen and the signature of a screen
// whose pictures hold 20 MB (each under 30 ms).
// The screen editor on a screen of 300 elements: one committed edit (a nudge:
// snapshot, compare, push, canvas rebuild, outline and status) and one
// selection change, beside a bare QJsonDocument serialisation of the same
// screen, and the resident memory 1,000 nudges add with the whole undo stack
// kept. Targets: commit under 50 ms, selection under 20 ms, memory under 128 MB.
// The AI facade: the tags part read with 10,000 tags (under 100 ms), an Upsert
// of 1,000 tags into 10,000, half matching in other case (under 300 ms; 2,000 and
// 4,000 written show that the time grows with the tags written, not faster), and a
// screen Upsert of 50 elements into 300 with its binding checks and validation
// (under 200 ms), beside QJsonDocument parsing and serialising the same tags.
// The screen editor at 1,000, 10,000 and 50,000 elements, every one selected,
// through key events on the shown editor: select all, one arrow move, rotate,
// paste of the whole screen, duplicate and the undo of a move, and one arrow move of one element of it. Targets: each
// grows no faster than the elements (the fitted complexity), one arrow move at
// 1,000 well under 200 ms. Forty arrow keys at each size report the window's longest pause and the bytes
// the undo history holds (within its bound, 64 MiB), and the pack of eight screens of 1,000, 10,000 and 30,000
// labels built for a download the window's longest pause while it is built (on a worker: the window goes on), and
// so the check of the same screens a simulation's start makes. The assistant's Create of a screen of 10,000 and
// 50,000 labels, and of 50,001 which is refused naming the bound: the window's longest pause (under a second at
// 50,000). The 50,000-element screens and the eight screens of 30,000 run with --largest.
#include "LargeHmiScreen.h"
#include "LargestSizes.h"
#include "ResidentBytes.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include "QtBenchMain.h"

#include <frames/tests/TestProgramEditor.h>
#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiPlcPath.h>
#include <hmidesigner/HmiProjectHistory.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/PlcHostServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>
#include <hmi-schema/HmiPackBounds.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/model/HmiTableSheets.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

namespace K = PLC_TypeKind;

// A project with one HMI-capable PLC whose HMI frame is the designer's.
struct Designer
{
    Designer()
    {
        registerTestEditors();
        installHmiDesigner();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(box.path());
        plc = project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        frame = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    }
    ~Designer()
    {
        project.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PlcHostServices::reset();
    }

    void declare(const QString &name, const PLC_DataType &type, const QString &address)
    {
        auto variable = std::make_shared<PLC_Var>(plc, name, type);
        variable->setAddress(address);
        plc->globalVars.push_back(variable);
    }

    QTemporaryDir box;
    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc = nullptr;
    HmiManagerFrame *frame = nullptr;
};

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

HmiElement numericWithThirtyProperties()
{
    HmiElement element;
    element.id = QStringLiteral("n1");
    element.type = QStringLiteral("Numeric");
    element.x = 40;
    element.y = 40;
    element.w = 160;
    element.h = 48;
    // The catalogue's properties of the type first, then plain texts up to 30.
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    if (const HmiComponentInfo *info = catalog.find(element.type)) {
        for (auto it = info->defaultProps.constBegin(); it != info->defaultProps.constEnd() && element.props.size() < 30; ++it)
            element.props.insert(it.key(), it.value());
    }
    for (int i = 0; element.props.size() < 30; ++i)
        element.props.insert(QStringLiteral("note%1").arg(i), QStringLiteral("text %1").arg(i));
    element.bindings.append({QStringLiteral("value"), QStringLiteral("Level"), QString(), QString()});
    return element;
}

HmiScreenEditor *editorWithSelection(Designer &designer)
{
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    document.elements = {numericWithThirtyProperties()};
    HmiScreenEditor *editor = designer.frame->createScreenEditor(QStringLiteral("Main"), document, true);
    editor->resize(1280, 800);
    editor->show();
    editor->canvasView()->selectIds({QStringLiteral("n1")});
    editor->onSelectionChanged();
    return editor;
}

void propertyTreeRebuild(benchmark::State &state)
{
    Designer designer;
    designer.declare(QStringLiteral("Level"), PLC_DataType(K::Int), QStringLiteral("D10"));
    HmiScreenEditor *editor = editorWithSelection(designer);
    for (auto _ : state)
        editor->rebuildPropertyTree();
    state.counters["rows"] = editor->propertyTree() ? editor->propertyTree()->topLevelItemCount() : 0;
}
BENCHMARK(propertyTreeRebuild)->Unit(benchmark::kMillisecond);

// The same tree when no tree of its kind is kept: every editor made anew.
void propertyTreeMadeAnew(benchmark::State &state)
{
    Designer designer;
    designer.declare(QStringLiteral("Level"), PLC_DataType(K::Int), QStringLiteral("D10"));
    HmiScreenEditor *editor = editorWithSelection(designer);
    for (auto _ : state) {
        // The same theme again drops the kept trees.
        editor->setTheme(designer.frame->frameTheme());
        editor->rebuildPropertyTree();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(propertyTreeMadeAnew)->Unit(benchmark::kMillisecond);

void propertyTreeApply(benchmark::State &state)
{
    Designer designer;
    designer.declare(QStringLiteral("Level"), PLC_DataType(K::Int), QStringLiteral("D10"));
    HmiScreenEditor *editor = editorWithSelection(designer);
    QLineEdit *field = editor->propertyTree()->findChild<QLineEdit *>(QStringLiteral("prop_note0"));
    int round = 0;
    for (auto _ : state) {
        if (field)
            field->setText(QStringLiteral("text %1").arg(++round));
        editor->applyPropertyTree();
        state.PauseTiming();
        field = editor->propertyTree()->findChild<QLineEdit *>(QStringLiteral("prop_note0"));
        state.ResumeTiming();
    }
}
BENCHMARK(propertyTreeApply)->Unit(benchmark::kMillisecond);

// The floor the property tree is measured against: 30 plain rows.
void plainTreeOfThirtyLineEdits(benchmark::State &state)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.resize(320, 800);
    tree.show();
    for (auto _ : state) {
        tree.clear();
        for (int i = 0; i < 30; ++i) {
            auto *item = new QTreeWidgetItem(&tree, {QStringLiteral("row %1").arg(i)});
            tree.setItemWidget(item, 1, new QLineEdit(QStringLiteral("value %1").arg(i)));
        }
        QCoreApplication::processEvents();
    }
}
BENCHMARK(plainTreeOfThirtyLineEdits)->Unit(benchmark::kMillisecond);

void listingPlcVariables(benchmark::State &state)
{
    Designer designer;
    PLC_NamedTypeList members;
    for (int i = 0; i < 10; ++i)
        members.append({QStringLiteral("m%1").arg(i), PLC_DataType(K::Int)});
    const PLC_DataType record(QStringLiteral("RecordT"), members, K::Struct, false);
    designer.declare(QStringLiteral("Records"), PLC_DataType::arrayOf(record, 0, 999), QStringLiteral("D1000"));
    int listed = 0;
    for (auto _ : state) {
        listed = HmiPlcPath::collectVariables(designer.plc, 0).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["entries"] = listed;
}
BENCHMARK(listingPlcVariables)->Unit(benchmark::kMillisecond);

// A table of 5,000 variables, every other one a structure: one lookup per
// path against the whole table made this quadratic.
void listingFiveThousandVariables(benchmark::State &state)
{
    Designer designer;
    const PLC_DataType pump(QStringLiteral("PumpT"), {{QStringLiteral("run"), PLC_DataType(K::Bool)}, {QStringLiteral("speed"), PLC_DataType(K::Int)}},
                            K::Struct, false);
    for (int i = 0; i < 5000; ++i)
        designer.declare(QStringLiteral("V%1").arg(i), i % 2 ? PLC_DataType(K::Int) : pump, QStringLiteral("D%1").arg(i * 4));
    int listed = 0;
    for (auto _ : state) {
        listed = HmiPlcPath::collectVariables(designer.plc, 10000).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["entries"] = listed;
}
BENCHMARK(listingFiveThousandVariables)->Unit(benchmark::kMillisecond);

void checkingProjectBindings(benchmark::State &state)
{
    Designer designer;
    designer.declare(QStringLiteral("Level"), PLC_DataType(K::Int), QStringLiteral("D10"));
    for (int s = 0; s < 200; ++s) {
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("S%1").arg(s), 800, 480);
        for (int b = 0; b < 50; ++b) {
            HmiElement element;
            element.id = QStringLiteral("e%1").arg(b);
            element.type = QStringLiteral("Numeric");
            element.bindings.append({QStringLiteral("value"), b % 2 ? QStringLiteral("level") : QStringLiteral("Tag%1").arg(b),
                                     QString(), QString()});
            document.elements.append(element);
        }
        hmiTestContent(designer.frame->store).documents.insert(document.screenId, document);
        hmiTestContent(designer.frame->store).index.screens.append(HmiScreenRef{document.screenId, QString()});
    }
    for (auto _ : state) {
        QStringList messages;
        bool resolved = false;
        const HmiApplied applied = designer.frame->store.apply({QString(), [&](HmiProjectEdit &edit) {
            resolved = designer.frame->resolveProjectBindings(edit, &messages);
        }});
        benchmark::DoNotOptimize(resolved && applied.taken());
    }
}
BENCHMARK(checkingProjectBindings)->Unit(benchmark::kMillisecond);

// The designer's project saved, then opened in a fresh designer at each iteration.
void measureOpeningTheSavedProject(benchmark::State &state, Designer &designer)
{
    const QString folder = designer.box.filePath(QStringLiteral("saved"));
    QString error;
    if (!designer.frame->saveProject(folder, &error, true)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    long addedKb = 0;
    for (auto _ : state) {
        Designer target;
        const long before = residentKb();
        if (!target.frame->loadProject(folder, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        addedKb = residentKb() - before;
        state.PauseTiming();
        target.project.reset();
        state.ResumeTiming();
    }
    state.counters["addedKiB"] = double(addedKb);
}

void loadingTwoHundredScreens(benchmark::State &state)
{
    Designer designer;
    for (int s = 0; s < 200; ++s) {
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("S%1").arg(s), 800, 480);
        for (int e = 0; e < 20; ++e) {
            HmiElement element;
            element.id = QStringLiteral("e%1").arg(e);
            element.type = e % 2 ? QStringLiteral("Button") : QStringLiteral("Numeric");
            element.x = 10 + 30 * e;
            element.y = 10 + 10 * e;
            document.elements.append(element);
        }
        designer.frame->createScreenEditor(document.screenId, document, true);
    }
    measureOpeningTheSavedProject(state, designer);
}
BENCHMARK(loadingTwoHundredScreens)->Unit(benchmark::kMillisecond)->Iterations(3);

// The open of a project of one screen of as many elements as the panel shows on one.
void loadingALargeScreen(benchmark::State &state)
{
    Designer designer;
    const HmiDocument document = largeHmiScreen(int(state.range(0)));
    designer.frame->createScreenEditor(document.screenId, document, true);
    measureOpeningTheSavedProject(state, designer);
}
BENCHMARK(loadingALargeScreen)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------- the screen editor

HmiDocument threeHundredElements()
{
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Busy"), 800, 480);
    const QStringList types = {QStringLiteral("Button"), QStringLiteral("Numeric"), QStringLiteral("Label"),
                               QStringLiteral("Lamp")};
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    for (int e = 0; e < 300; ++e) {
        HmiElement element;
        element.id = QStringLiteral("e%1").arg(e);
        element.type = types.at(e % types.size());
        element.x = (e % 20) * 40;
        element.y = (e / 20) * 32;
        element.w = 36;
        element.h = 28;
        if (const HmiComponentInfo *info = catalog.find(element.type)) {
            for (auto it = info->defaultProps.constBegin(); it != info->defaultProps.constEnd(); ++it)
                element.props.insert(it.key(), it.value());
        }
        document.elements.append(element);
    }
    return document;
}

// What the event loop does between two user actions, deferred deletes included
// (the replaced property panels go that way; processEvents alone keeps them). An edit's
// queued work, the scene's processing it queues and the paint that asks for each post
// the next: one turn of the loop each, so that the timing holds the repaint.
void settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

HmiScreenEditor *busyEditor(Designer &designer)
{
    HmiScreenEditor *editor = designer.frame->createScreenEditor(QStringLiteral("Busy"), threeHundredElements(), true);
    editor->resize(1280, 800);
    editor->show();
    editor->canvasView()->selectIds({QStringLiteral("e150")});
    editor->onSelectionChanged();
    settle();
    return editor;
}

void committingAnEditOnThreeHundredElements(benchmark::State &state)
{
    Designer designer;
    HmiScreenEditor *editor = busyEditor(designer);
    int step = 0;
    for (auto _ : state) {
        editor->nudgeSelected(++step % 2 ? 1 : -1, 0);
        settle();
    }
    state.counters["steps"] = designer.frame->store.undoCount();
}
BENCHMARK(committingAnEditOnThreeHundredElements)->Unit(benchmark::kMillisecond);

void changingTheSelectionOnThreeHundredElements(benchmark::State &state)
{
    Designer designer;
    HmiScreenEditor *editor = busyEditor(designer);
    int step = 0;
    for (auto _ : state) {
        editor->canvasView()->selectIds({QStringLiteral("e%1").arg(++step % 300)});
        editor->onSelectionChanged();
        settle();
    }
}
BENCHMARK(changingTheSelectionOnThreeHundredElements)->Unit(benchmark::kMillisecond);

// The floor of a commit: the screen's JSON serialised once.
void serialisingTheSameScreenWithQJsonDocument(benchmark::State &state)
{
    const HmiDocument document = threeHundredElements();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument(document.toJson()).toJson(QJsonDocument::Compact));
}
BENCHMARK(serialisingTheSameScreenWithQJsonDocument)->Unit(benchmark::kMillisecond);

void nudgingAThousandTimes(benchmark::State &state)
{
    long addedKb = 0;
    for (auto _ : state) {
        Designer designer;
        HmiScreenEditor *editor = busyEditor(designer);
        const long before = residentKb();
        for (int step = 0; step < 1000; ++step) {
            editor->nudgeSelected(step % 2 ? -1 : 1, 0);
            settle();
        }
        addedKb = residentKb() - before;
        state.counters["steps"] = designer.frame->store.undoCount();
    }
    state.counters["addedKiB"] = double(addedKb);
}
BENCHMARK(nudgingAThousandTimes)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------- the screen editor at scale

// The shown editor of a screen of n elements with every element selected by Ctrl+A.
struct LargeScreen
{
    explicit LargeScreen(int n)
    {
        editor = designer.frame->createScreenEditor(QStringLiteral("Large"), largeHmiScreen(n), true);
        editor->resize(1280, 800);
        editor->show();
        settle();
        press(Qt::Key_A, Qt::ControlModifier);
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(editor->canvasView(), &event);
        settle();
    }
    int elements() const { return editor->currentDocument().elements.size(); }

    Designer designer;
    HmiScreenEditor *editor = nullptr;
};

void finishScale(benchmark::State &state)
{
    state.SetComplexityN(state.range(0));
}

void selectingAllOfALargeScreen(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)));
    for (auto _ : state) {
        screen.press(Qt::Key_Escape);
        screen.press(Qt::Key_A, Qt::ControlModifier);
    }
    state.counters["selected"] = screen.editor->canvasView()->selectedIds().size();
    finishScale(state);
}

void movingALargeSelectionByOneArrowKey(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)));
    int step = 0;
    for (auto _ : state)
        screen.press(++step % 2 ? Qt::Key_Right : Qt::Key_Left);
    finishScale(state);
}

// One element of the large screen selected and moved: the cost of an edit that changes one element.
void movingOneElementOfALargeScreenByOneArrowKey(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)));
    screen.press(Qt::Key_Escape);
    screen.editor->canvasView()->selectIds({screen.editor->currentDocument().elements.at(screen.elements() / 2).id});
    screen.editor->onSelectionChanged();
    settle();
    int step = 0;
    for (auto _ : state)
        screen.press(++step % 2 ? Qt::Key_Right : Qt::Key_Left);
    finishScale(state);
}

void rotatingALargeSelection(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)));
    for (auto _ : state)
        screen.press(Qt::Key_R, Qt::ControlModifier);
    finishScale(state);
}

// Each round times the action on the whole selection and takes it back by undo out of the timing.
void timeThenUndo(benchmark::State &state, LargeScreen &screen, const std::function<void()> &action)
{
    for (auto _ : state) {
        action();
        state.PauseTiming();
        screen.designer.frame->history()->undoAction()->trigger();
        settle();
        screen.press(Qt::Key_A, Qt::ControlModifier);
        state.ResumeTiming();
    }
    finishScale(state);
}

// A copy of the whole screen to the clipboard.
void copyingALargeSelection(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)));
    for (auto _ : state)
        screen.editor->copy();
    finishScale(state);
}

// A paste of the whole screen copied: a screen of half the elements, so that the paste ends at the count
// (the panel takes no screen of more than 50,000 elements, and the designer refuses a paste past them).
void pastingALargeSelection(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)) / 2);
    screen.editor->copy();
    timeThenUndo(state, screen, [&screen] {
        screen.editor->paste();
        settle();
    });
}

// Ten elements copied and pasted onto a screen of n less ten: the cost of an edit that adds few elements.
void pastingTenElementsOntoALargeScreen(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)) - 10);
    QStringList ten;
    for (int e = 0; e < 10; ++e)
        ten.append(screen.editor->currentDocument().elements.at(e).id);
    screen.editor->canvasView()->selectIds(ten);
    screen.editor->onSelectionChanged();
    settle();
    screen.editor->copy();
    for (auto _ : state) {
        screen.editor->paste();
        settle();
        state.PauseTiming();
        screen.designer.frame->history()->undoAction()->trigger();
        settle();
        state.ResumeTiming();
    }
    finishScale(state);
}

// Ends at the count, as the paste does.
void duplicatingALargeSelection(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)) / 2);
    timeThenUndo(state, screen, [&screen] { screen.press(Qt::Key_D, Qt::ControlModifier); });
}

// Each round moves the selection by an arrow key out of the timing and times its undo.
void undoingAMoveOfALargeSelection(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        screen.press(Qt::Key_Right);
        state.ResumeTiming();
        screen.designer.frame->history()->undoAction()->trigger();
        settle();
    }
    finishScale(state);
}

// Each round makes `untimed` out of the timing and times `timed`, with the repaint that follows it.
void timeAfter(benchmark::State &state, LargeScreen &screen, const std::function<void()> &untimed,
               const std::function<void()> &timed)
{
    for (auto _ : state) {
        state.PauseTiming();
        untimed();
        settle();
        state.ResumeTiming();
        timed();
        settle();
    }
    state.counters["elements"] = screen.elements();
    finishScale(state);
}

void timeUndoOf(benchmark::State &state, LargeScreen &screen, const std::function<void()> &action)
{
    timeAfter(state, screen, action, [&screen] { screen.designer.frame->history()->undoAction()->trigger(); });
}

// The undo of a paste of the whole screen copied (ends at the count, as the paste does): the pasted half is
// taken from the top of the screen.
void undoingAPasteOfALargeSelection(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)) / 2);
    screen.editor->copy();
    timeUndoOf(state, screen, [&screen] { screen.editor->paste(); });
}

void undoingADuplicateOfALargeSelection(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)) / 2);
    timeUndoOf(state, screen, [&screen] {
        screen.press(Qt::Key_A, Qt::ControlModifier);
        screen.press(Qt::Key_D, Qt::ControlModifier);
    });
}

// The redo of an undone paste: the pasted half put back on top.
void redoingAnUndonePasteOfALargeSelection(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)) / 2);
    screen.editor->copy();
    screen.editor->paste();
    settle();
    timeAfter(state, screen, [&screen] { screen.designer.frame->history()->undoAction()->trigger(); },
              [&screen] { screen.designer.frame->history()->redoAction()->trigger(); });
}

// Forty arrow keys on the whole selection: the window's longest pause (the longest key, each handled on
// the window's thread) and the bytes the undo history holds after them, beside its bound.
void fortyArrowKeysOnALargeSelection(benchmark::State &state)
{
    LargeScreen screen(int(state.range(0)));
    const long before = residentKb();
    double longest = 0;
    for (auto _ : state) {
        for (int key = 0; key < 40; ++key) {
            QElapsedTimer timer;
            timer.start();
            screen.press(key % 2 ? Qt::Key_Left : Qt::Key_Right);
            longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["longest_pause_ms"] = longest;
    state.counters["undo_history_bytes"] = double(screen.designer.frame->store.historyBytes());
    state.counters["undo_bound_bytes"] = double(HmiProjectStore::historyBound());
    state.counters["steps_kept"] = double(screen.designer.frame->store.undoCount());
    state.counters["rss_added_kb"] = double(residentKb() - before);
    finishScale(state);
}

// Eight screens of n labels each, every one open in its editor.
void openEightLargeScreens(Designer &designer, int n)
{
    for (int s = 0; s < 8; ++s) {
        HmiDocument document = largeHmiScreen(n);
        document.screenId = QStringLiteral("Large%1").arg(s + 1);
        for (HmiElement &element : document.elements) {
            element.type = QStringLiteral("Label");
            element.props.insert(QStringLiteral("text"), element.id);
        }
        designer.frame->createScreenEditor(document.screenId, document, true);
    }
}

// The longest wait between two turns of the window's event loop while work runs on the window's thread.
double longestPauseWhile(const std::function<void()> &work)
{
    double longest = 0;
    QElapsedTimer sinceTurn;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
    });
    sinceTurn.start();
    turns.start(0);
    work();
    longest = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
    return longest;
}

// The pack of eight screens of n labels each, built for a download: the window's longest pause is the
// longest wait between two turns of its event loop while the pack is built.
void preparingThePackOfEightLargeScreens(benchmark::State &state)
{
    Designer designer;
    openEightLargeScreens(designer, int(state.range(0)));
    double longest = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QString error;
        bool prepared = false;
        longest = std::max(longest, longestPauseWhile([&] { prepared = designer.frame->preparePack(&error); }));
        if (!prepared) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        bytes = designer.frame->preparedPack().size();
    }
    state.counters["longest_pause_ms"] = longest;
    state.counters["pack_bytes"] = double(bytes);
    finishScale(state);
}

// The check a simulation's start makes of the same eight screens (every screen's file against the panel's bounds,
// the whole project reviewed): the window's longest pause while it runs.
void checkingEightLargeScreensBeforeASimulation(benchmark::State &state)
{
    Designer designer;
    openEightLargeScreens(designer, int(state.range(0)));
    double longest = 0;
    for (auto _ : state) {
        QString error;
        bool blocked = false;
        longest = std::max(longest,
                           longestPauseWhile([&] { blocked = designer.frame->simulationContractBlocks(&error); }));
        if (blocked) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.counters["longest_pause_ms"] = longest;
    finishScale(state);
}

// 50,000 elements (and the pack of 30,000) run with --largest.
#define HMI_SCALE_BENCHMARK(name)                                                                            \
    BENCHMARK(name)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity()
BENCHMARK(fortyArrowKeysOnALargeSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(preparingThePackOfEightLargeScreens)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(checkingEightLargeScreensBeforeASimulation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
HMI_SCALE_BENCHMARK(selectingAllOfALargeScreen);
HMI_SCALE_BENCHMARK(movingALargeSelectionByOneArrowKey);
HMI_SCALE_BENCHMARK(movingOneElementOfALargeScreenByOneArrowKey);
HMI_SCALE_BENCHMARK(rotatingALargeSelection);
HMI_SCALE_BENCHMARK(copyingALargeSelection);
HMI_SCALE_BENCHMARK(pastingALargeSelection);
HMI_SCALE_BENCHMARK(pastingTenElementsOntoALargeScreen);
HMI_SCALE_BENCHMARK(duplicatingALargeSelection);
HMI_SCALE_BENCHMARK(undoingAMoveOfALargeSelection);
HMI_SCALE_BENCHMARK(undoingAPasteOfALargeSelection);
HMI_SCALE_BENCHMARK(undoingADuplicateOfALargeSelection);
HMI_SCALE_BENCHMARK(redoingAnUndonePasteOfALargeSelection);
#undef HMI_SCALE_BENCHMARK

void creatingAScreenOfLabelsByTheAssistant(benchmark::State &state);

void registerLargestScreens()
{
    using Case = void (*)(benchmark::State &);
    const std::pair<const char *, Case> scaled[] = {
        {"selectingAllOfALargeScreen", selectingAllOfALargeScreen},
        {"movingALargeSelectionByOneArrowKey", movingALargeSelectionByOneArrowKey},
        {"movingOneElementOfALargeScreenByOneArrowKey", movingOneElementOfALargeScreenByOneArrowKey},
        {"rotatingALargeSelection", rotatingALargeSelection},
        {"copyingALargeSelection", copyingALargeSelection},
        {"pastingALargeSelection", pastingALargeSelection},
        {"pastingTenElementsOntoALargeScreen", pastingTenElementsOntoALargeScreen},
        {"duplicatingALargeSelection", duplicatingALargeSelection},
        {"undoingAMoveOfALargeSelection", undoingAMoveOfALargeSelection},
        {"undoingAPasteOfALargeSelection", undoingAPasteOfALargeSelection},
        {"undoingADuplicateOfALargeSelection", undoingADuplicateOfALargeSelection},
        {"redoingAnUndonePasteOfALargeSelection", redoingAnUndonePasteOfALargeSelection},
    };
    for (const auto &[name, run] : scaled)
        benchmark::RegisterBenchmark(name, run)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("fortyArrowKeysOnALargeSelection", fortyArrowKeysOnALargeSelection)
        ->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
    // Eight screens of 30,000 labels make a pack near what the panel takes in one transfer.
    benchmark::RegisterBenchmark("preparingThePackOfEightLargeScreens", preparingThePackOfEightLargeScreens)
        ->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("checkingEightLargeScreensBeforeASimulation", checkingEightLargeScreensBeforeASimulation)
        ->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("creatingAScreenOfLabelsByTheAssistant", creatingAScreenOfLabelsByTheAssistant)
        ->Arg(Hmi::kMaxScreenElements)->Arg(Hmi::kMaxScreenElements + 1)->Unit(benchmark::kMillisecond)->Iterations(1);
}

// ---------------------------------------------------------------- lists, sheets and thumbnails

void fillTags(Designer &designer, int count)
{
    for (int i = 0; i < count; ++i) {
        HmiTag tag;
        tag.id = QStringLiteral("Tag%1").arg(i);
        tag.type = i % 3 ? QStringLiteral("INT") : QStringLiteral("BOOL");
        tag.comment = QStringLiteral("tag number %1").arg(i);
        hmiTestContent(designer.frame->store).tags.append(tag);
    }
}

void refreshingTenThousandTags(benchmark::State &state)
{
    Designer designer;
    fillTags(designer, 10000);
    designer.frame->tagTable->show();
    for (auto _ : state) {
        // Filled whole each time, as when the tags' connection is chosen.
        designer.frame->tagRowsShown.valid = false;
        designer.frame->refreshTagsPage();
    }
}
BENCHMARK(refreshingTenThousandTags)->Unit(benchmark::kMillisecond);

void exchangingTheTagsSheet(benchmark::State &state)
{
    Designer designer;
    fillTags(designer, 10000);
    const HmiTableSheet sheet = hmiTagsToRows(designer.frame->store.tags());
    const QString path = designer.box.filePath(QStringLiteral("tags.xlsx"));
    int read = 0;
    for (auto _ : state) {
        if (!designer.frame->writeSheetFile(nullptr, path, QStringLiteral("Tags"), sheet.header, sheet.rows)) {
            state.SkipWithError("the workbook was not written");
            return;
        }
        QStringList header;
        QVector<QStringList> rows;
        if (!designer.frame->readSheetFile(nullptr, path, &header, &rows)) {
            state.SkipWithError("the workbook was not read");
            return;
        }
        read = rows.size();
    }
    state.counters["rows"] = read;
}
BENCHMARK(exchangingTheTagsSheet)->Unit(benchmark::kMillisecond);

// The same workbook written and read by openpyxl, for comparison: the rows of
// our export, written and read back inside Python (start-up and import not timed).
void exchangingTheTagsSheetWithOpenpyxl(benchmark::State &state)
{
    Designer designer;
    fillTags(designer, 10000);
    const HmiTableSheet sheet = hmiTagsToRows(designer.frame->store.tags());
    const QString source = designer.box.filePath(QStringLiteral("ours.xlsx"));
    if (!designer.frame->writeSheetFile(nullptr, source, QStringLiteral("Tags"), sheet.header, sheet.rows)) {
        state.SkipWithError("the workbook was not written");
        return;
    }
    const QString script = QStringLiteral(
        "import openpyxl, sys, time\n"
        "rows = list(openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True))\n"
        "start = time.perf_counter()\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Tags'\n"
        "for row in rows: ws.append(row)\n"
        "wb.save(sys.argv[2])\n"
        "back = list(openpyxl.load_workbook(sys.argv[2]).active.iter_rows(values_only=True))\n"
        "print(time.perf_counter() - start, len(back))\n");
    int read = 0;
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), script, source, designer.box.filePath(QStringLiteral("theirs.xlsx"))});
        if (!python.waitForFinished(120000) || python.exitCode() != 0) {
            state.SkipWithError("python3 with openpyxl is not available");
            return;
        }
        const QList<QByteArray> answer = python.readAllStandardOutput().trimmed().split(' ');
        state.SetIterationTime(answer.value(0).toDouble());
        read = answer.value(1).toInt() - 1;
    }
    state.counters["rows"] = read;
}
BENCHMARK(exchangingTheTagsSheetWithOpenpyxl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void searchingTenThousandRows(benchmark::State &state)
{
    Designer designer;
    QTableWidget *table = designer.frame->alarmTable;
    table->setRowCount(10000);
    for (int row = 0; row < 10000; ++row)
        table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("alarm text %1").arg(row)));
    if (auto *edit = table->parentWidget()->findChild<QLineEdit *>())
        edit->setText(QStringLiteral("text 99"));
    QRegularExpression expression;
    int matches = 0;
    for (auto _ : state)
        matches = designer.frame->searchMatchRows(table, &expression).size();
    state.counters["matches"] = matches;
}
BENCHMARK(searchingTenThousandRows)->Unit(benchmark::kMillisecond);

void renderingAThumbnailOfThreeHundredElements(benchmark::State &state)
{
    Designer designer;
    const HmiDocument document = threeHundredElements();
    designer.frame->createScreenEditor(document.screenId, document, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(designer.frame->renderThumbnail(document.screenId));
}
BENCHMARK(renderingAThumbnailOfThreeHundredElements)->Unit(benchmark::kMillisecond);

void signingTwentyMegabytesOfPictures(benchmark::State &state)
{
    Designer designer;
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Pictures"), 800, 480);
    for (int i = 0; i < 20; ++i) {
        const QString path = QStringLiteral("resources/p%1.png").arg(i);
        hmiTestContent(designer.frame->store).assets.insert(path, QByteArray(1024 * 1024, char('a' + i)));
        HmiElement element;
        element.id = QStringLiteral("img%1").arg(i);
        element.type = QStringLiteral("Image");
        element.props.insert(QStringLiteral("src"), path);
        document.elements.append(element);
    }
    designer.frame->createScreenEditor(document.screenId, document, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(designer.frame->thumbnailSignature(document.screenId));
}
BENCHMARK(signingTwentyMegabytesOfPictures)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the AI facade

AiFrameContext aiContext(const QString &target, bool upsert)
{
    AiFrameContext context;
    context.target = target;
    context.upsert = upsert;
    return context;
}

// A write the facade refused would time only its refusal: the run stops with the reason.
bool refusedWrite(benchmark::State &state, const AiFrameWriteResult &written)
{
    if (written.ok)
        return false;
    state.SkipWithError(QStringLiteral("the Upsert was refused: %1 %2")
                            .arg(written.errorCode, written.message)
                            .toUtf8()
                            .constData());
    return true;
}

void readingTheTagsPartOfTenThousand(benchmark::State &state)
{
    Designer designer;
    fillTags(designer, 10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(designer.frame->aiReadContent(1, 0, aiContext(QStringLiteral("tags"), false)));
}
BENCHMARK(readingTheTagsPartOfTenThousand)->Unit(benchmark::kMillisecond);

QByteArray tagsHalfNew(int count)
{
    QJsonArray tags;
    for (int i = 0; i < count; ++i) {
        // Every other one matches a stored tag in other letter case.
        const QString id = i % 2 ? QStringLiteral("TAG%1").arg(i * 10000 / count) : QStringLiteral("Fresh%1").arg(i);
        tags.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("type"), QStringLiteral("INT")}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("tags"), tags}}).toJson(QJsonDocument::Compact);
}

void upsertingTagsIntoTenThousand(benchmark::State &state)
{
    Designer designer;
    const QString content = QString::fromUtf8(tagsHalfNew(int(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        hmiTestContent(designer.frame->store).tags.clear();
        fillTags(designer, 10000);
        state.ResumeTiming();
        const AiFrameWriteResult written = designer.frame->aiWriteContent(content, aiContext(QStringLiteral("tags"), true));
        if (refusedWrite(state, written))
            return;
        // Half the written tags are new, the other half replace stored ones.
        if (designer.frame->store.tags().size() != 10000 + int(state.range(0)) / 2) {
            state.SkipWithError(QStringLiteral("the Upsert left %1 tags, not %2")
                                    .arg(designer.frame->store.tags().size())
                                    .arg(10000 + int(state.range(0)) / 2)
                                    .toUtf8()
                                    .constData());
            return;
        }
    }
}
BENCHMARK(upsertingTagsIntoTenThousand)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A hundred edits of one INT tag's unit among 50,000, each a step of the project's history as the tag dialog
// makes it: the time of one edit, and what the process grew by over the hundred (the history keeps its bound).
void editingOneTagsUnitAmongFiftyThousand(benchmark::State &state)
{
    Designer designer;
    fillTags(designer, 50000);
    HmiManagerFrame *frame = designer.frame;
    int edit = 0;
    const long before = residentBytes();
    for (auto _ : state) {
        const QString unit = QStringLiteral("u%1").arg(++edit);
        if (!frame->writeProject({QStringLiteral("Edit tags.json"),
                                  [&](HmiProjectEdit &project) { project.tags()[1].unit = unit; }})) {
            state.SkipWithError("the edit was refused");
            return;
        }
    }
    state.counters["grownMB"] = double(residentBytes() - before) / (1024.0 * 1024.0);
    state.counters["historyMB"] = double(frame->store.historyBytes()) / (1024.0 * 1024.0);
    state.counters["steps"] = frame->store.undoCount();
}
BENCHMARK(editingOneTagsUnitAmongFiftyThousand)->Unit(benchmark::kMillisecond)->Iterations(100);

// The same edit of one tag's unit among 50,000 through the window: the Tags page shown, the tag's row selected,
// Edit, the unit typed into the tag dialog and OK. Reported apart: the dialog's opening (Edit until the dialog
// takes input) and what OK holds the window for (the dialog's accept, the step, the page's refresh).
void editingOneTagsUnitAmongFiftyThousandThroughTheWindow(benchmark::State &state)
{
    Designer designer;
    fillTags(designer, 50000);
    HmiManagerFrame *frame = designer.frame;
    frame->refreshTagGroups();
    frame->tagTable->show();
    // Tag1, an INT: a BOOL tag has no unit.
    const int index = frame->tagTable->item(1, 0)->data(Qt::UserRole).toInt();
    int edit = 0;
    double openingMs = 0;
    double afterOkMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        const QString unit = QStringLiteral("u%1").arg(++edit);
        // Selected as the user does, again after each refresh.
        state.PauseTiming();
        for (int row = 0; row < frame->tagTable->rowCount(); ++row) {
            if (frame->tagTable->item(row, 0)->data(Qt::UserRole).toInt() == index) {
                frame->tagTable->setCurrentCell(row, 0);
                break;
            }
        }
        state.ResumeTiming();
        bool answered = false;
        QTimer answer;
        answer.setInterval(1);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *field = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("tagUnit")) : nullptr;
            auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr;
            if (!field || !buttons)
                return;
            answer.stop();
            openingMs += clock.nsecsElapsed() / 1e6;
            field->setText(unit);
            answered = true;
            clock.restart();
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        answer.start();
        clock.start();
        frame->editTagTriggered();
        afterOkMs += clock.nsecsElapsed() / 1e6;
        if (!answered || frame->store.tags().at(index).unit != unit) {
            state.SkipWithError("the dialog did not take the unit");
            return;
        }
    }
    state.counters["openingMs"] = openingMs / edit;
    state.counters["afterOkMs"] = afterOkMs / edit;
}
BENCHMARK(editingOneTagsUnitAmongFiftyThousandThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void parsingAndSerialisingTheSameTagsWithQJsonDocument(benchmark::State &state)
{
    const QByteArray content = tagsHalfNew(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(content).toJson(QJsonDocument::Compact));
}
BENCHMARK(parsingAndSerialisingTheSameTagsWithQJsonDocument)->Unit(benchmark::kMillisecond);

void upsertingFiftyElementsIntoThreeHundred(benchmark::State &state)
{
    Designer designer;
    designer.declare(QStringLiteral("Level"), PLC_DataType(K::Int), QStringLiteral("D10"));
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Big"), 800, 480);
    for (int i = 0; i < 300; ++i) {
        HmiElement element;
        element.id = QStringLiteral("e%1").arg(i);
        element.type = QStringLiteral("Numeric");
        element.x = (i % 20) * 40;
        element.y = (i / 20) * 32;
        element.w = 40;
        element.h = 32;
        element.bindings.append({QStringLiteral("value"), QStringLiteral("Level"), QString(), QString()});
        document.elements.append(element);
    }
    HmiScreenEditor *editor = designer.frame->createScreenEditor(document.screenId, document, true);
    QJsonArray elements;
    for (int i = 0; i < 50; ++i)
        elements.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i * 6)}, {QStringLiteral("x"), 8 * (i % 10)}});
    const QString content =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("elements"), elements}}).toJson(QJsonDocument::Compact));
    for (auto _ : state) {
        if (refusedWrite(state, editor->aiWriteContent(content, aiContext(QString(), true))))
            return;
    }
}
BENCHMARK(upsertingFiftyElementsIntoThreeHundred)->Unit(benchmark::kMillisecond)->Iterations(5);

// The assistant's Create of a screen of n labels, as its tool calls it: the screen made, its content written
// through the project's checks and shown in its editor. The window's longest pause while it runs, and for
// one label past the panel's bound the refusal and its time.
void creatingAScreenOfLabelsByTheAssistant(benchmark::State &state)
{
    Designer designer;
    const int n = int(state.range(0));
    QJsonArray elements;
    for (int e = 0; e < n; ++e) {
        elements.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("label_%1").arg(e + 1)},
                                    {QStringLiteral("type"), QStringLiteral("Label")},
                                    {QStringLiteral("x"), (e % 40) * 20},
                                    {QStringLiteral("y"), (e / 40) % 24 * 20},
                                    {QStringLiteral("w"), 16},
                                    {QStringLiteral("h"), 16},
                                    {QStringLiteral("props"), QJsonObject{{QStringLiteral("text"), QString::number(e)}}}});
    }
    AiCreateRequest request;
    request.content = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("elements"), elements}}).toJson(QJsonDocument::Compact));
    const bool pastBound = n > Hmi::kMaxScreenElements;
    double longest = 0;
    int screen = 0;
    AiCreateResult result;
    for (auto _ : state) {
        request.path = QStringLiteral("PLC_1/HMI/screens/Labels%1").arg(++screen);
        longest = std::max(longest, longestPauseWhile([&] { result = designer.project->createByPath(request); }));
        if (result.ok == pastBound) {
            state.SkipWithError(QStringLiteral("the Create came out %1: %2 %3")
                                    .arg(result.ok ? QStringLiteral("taken") : QStringLiteral("refused"),
                                         result.error, result.message)
                                    .toUtf8()
                                    .constData());
            return;
        }
    }
    state.counters["longest_pause_ms"] = longest;
    if (pastBound)
        state.SetLabel(result.message.toStdString());
}
BENCHMARK(creatingAScreenOfLabelsByTheAssistant)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    registerLargestSizesWhenAsked(argc, argv, registerLargestScreens);
    return runQtBenchmarks(argc, argv);
}
