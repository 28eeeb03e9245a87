#pragma once

#include <frames/tests/ModalAnswerer.h>
#include <plcmodel/PLC_DataType.h>
#include <project/ProjectMag.h>

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <memory>

class QAction;
class QDialog;
class QMenu;
struct HmiDocument;
struct HmiElement;
class HmiManagerFrame;
class HmiScreenEditor;
class PLC_Project;

// How many elements of the screen bind to var.
int elementsBoundTo(const HmiDocument &document, const QString &var);

// An element of the given geometry for test screens.
HmiElement testElement(const QString &id, const QString &type, int x, int y, int w = 80, int h = 40, int z = 1);

// A picture's file: a small PNG.
QByteArray pngBytes();

// A menu's entry texts, "-" for a separator and a sub-menu's title for a sub-menu.
QStringList entryTexts(const QMenu *menu);
// The menu's entry of that text; null when there is none.
QAction *entry(const QMenu *menu, const QString &text);
// Runs open, which shows a popup menu modally; returns that menu's entry
// texts, triggers the entry choose (when given) while it is open, then closes it.
QStringList runPopupMenu(const std::function<void()> &open, const QString &choose = QString());

// The project tree's menu of the screen, its entry of that text chosen (it must be there and enabled).
void treeMenu(HmiManagerFrame *frame, const QString &screenId, const QString &text);
// "New screen" on the Screens page, its window accepted with the id it proposes.
void newScreenFromThePage(HmiManagerFrame *frame);

// Runs road, which is to make one step labelled label that changes the bytes a save writes and for which made
// holds; the frame's Undo action then gives back the bytes before it and its Redo those after it.
void expectOneStepTheFramesUndoAndRedoTakeToTheByte(HmiManagerFrame *frame, const QString &label,
                                                    const std::function<void()> &road, const std::function<bool()> &made);

// Clicks the page's push button of that text; false when it has none.
bool pressPageButton(QWidget *page, const QString &text);
// The screen editor's Undo (or Redo) entry of its tool bar, named by the step it takes; null when it has none.
QAction *editorHistoryAction(const HmiScreenEditor *editor, bool undo);

// The project's one history as an editor's Undo and Redo actions take it: undo() and redo() press them.
struct EditorHistory
{
    HmiScreenEditor *editor;
    int count() const;
    // The steps before the history's place: those an undo takes.
    int index() const;
    QString undoText() const;
    QString redoText() const;
    bool canUndo() const;
    bool canRedo() const;
    void undo() const;
    void redo() const;
    // Undo or Redo pressed until the history stands at that place.
    void setIndex(int index) const;
};
EditorHistory historyOf(HmiScreenEditor *editor);
// The project's history bound lowered to that many bytes for the holder's life, then set back.
struct LoweredHistoryBound
{
    explicit LoweredHistoryBound(qint64 bytes);
    ~LoweredHistoryBound();
    LoweredHistoryBound(const LoweredHistoryBound &) = delete;
    LoweredHistoryBound &operator=(const LoweredHistoryBound &) = delete;
    const qint64 kept;
};
// Each open editor whose screen differs from the project's document of it (the page's size aside, which an editor
// shows as the panel's), one line each; empty when every editor shows the project's document.
QString editorsApartFromProject(const HmiManagerFrame *frame);

// Presses OK once the answering step has returned, so that a box the dialog
// opens in turn is answered too; a dialog that stays open comes back as the next step.
void pressOk(QDialog *dialog);

// Clicks the dialog's push button of that text once the answering step has
// returned, so that the dialogs it opens are answered too.
void clickLater(QDialog *dialog, const QString &text);

// Each dialog the test provokes gets the next step; a step returns after
// acting on it. Dialogs beyond the steps are cancelled. Styled message boxes
// are recorded by the answerer and closed.
class DialogSteps
{
public:
    explicit DialogSteps(QList<std::function<void(QDialog *)>> steps);
    QStringList boxes; // "title|text" of the plain message boxes of the dialogs
    // The button texts ("Yes", "No", ...) that the next message boxes, styled
    // or plain, are answered with; without one a box is closed.
    QStringList replies;
    int dialogs = 0;

private:
    void step(QWidget *modal);
    QList<std::function<void(QDialog *)>> steps;

public:
    ModalAnswerer answerer;
};

// A step that sets the dialog's fields by object name (line edits, combo
// boxes by text, spin boxes by number) and presses OK.
std::function<void(QDialog *)> fillAndAccept(const QList<QPair<QString, QString>> &fields);

// A step that answers a file dialog with the path; proposed, when given,
// receives the file name the dialog offered.
std::function<void(QDialog *)> chooseFile(const QString &path, QString *proposed = nullptr);

// A step that gives an input dialog the text and accepts it.
std::function<void(QDialog *)> answerInput(const QString &text);

// "Add from gallery" on the Resources page: the official scene gallery's file
// (its list data, e.g. "pump.svg") with OK; the message boxes it brought.
QStringList addFromSceneGallery(HmiManagerFrame *frame, const QString &file);

// A step that types into the dialog's line edit of that name and presses OK.
std::function<void(QDialog *)> typeAndAccept(const char *field, const QString &text);

// The steps that create a library script: the library dialog names it and
// opens the source editor, which takes the source; both are accepted.
QList<std::function<void(QDialog *)>> libraryScriptSteps(const QString &id, const QString &source);

// A project with one HMI-capable PLC whose HMI frame is the manager frame.
class HmiDesignerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    HmiManagerFrame *frame() const;
    // A new project in the folder, of one PLC_1 with its HMI, in place of the one the test had.
    void newProjectIn(const QString &folder);
    // Creates a screen through the frame and returns its id.
    QString addScreen(const QString &id, const QString &kind = QStringLiteral("page"));
    // An editor of the screen "Main" (640 x 400) holding the elements.
    HmiScreenEditor *editorWith(const QVector<HmiElement> &elements, const QString &kind = QStringLiteral("page"));
    // A global variable of the PLC at the address.
    void declare(const char *name, const PLC_DataType &type, const char *address);

    QTemporaryDir temp;
    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc = nullptr;
};
