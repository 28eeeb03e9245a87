/*
 * Lets GoogleTest cases drive the HMI designer through its own menus, buttons and dialogs. The
 * fixture builds a project with one PLC, and the helpers reach its manager frame, which holds the
 * store with the project's documents and undo history. A modal dialog or popup blocks the call
 * that opens it, so the answer is arranged first, as a zero timer or an answerer, and runs inside
 * the nested event loop. DialogSteps hands such dialogs to a queue of small functions, which the
 * factories here produce. EditorHistory reads its state from the store but moves through the
 * editor's actions, so both sides are exercised.
 */
#include "HmiDesignerFixture.h"

#include <tavrel/store/HmiProjectStore.h>

#include <EnglishIdeEnvironment.h>

#include <frames/commands/HmiFrameCommands.h>
#include <hmidesigner/HmiDesigner.h>
#include <plcmodel/PLC_Var.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiProjectHistory.h>
#include <tavrel/tests/HmiWrittenProject.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <frames/tests/TestProgramEditor.h>
#include <plcmodel/PlcHostServices.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <tavrel/scriptedit/HmiScriptEdit.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QMessageBox>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QMenu>
#include <QAction>
#include <QSettings>
#include <QTabWidget>
#include <QToolBar>

void HmiDesignerFixture::SetUp()
{
    // A QSettings built without arguments finds its storage by these two names, so both have to be
    // set before the clear below.
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisTests"));
    QCoreApplication::setApplicationName(QStringLiteral("hmidesigner"));
    // Each test keeps its settings in its own folder: test programs run side by side.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, temp.path() + QStringLiteral("/settings"));
    QSettings().clear();
    // Registration precedes the project, since frame() expects the PLC's frame to be a
    // HmiManagerFrame. If it is not, the assertion fails and GoogleTest skips the test body.
    registerTestEditors();
    installHmiDesigner();
    newProjectIn(temp.path());
    ASSERT_NE(frame(), nullptr);
}

void HmiDesignerFixture::newProjectIn(const QString &folder)
{
    // The new project is built before the assignment destroys the former one, so the two briefly
    // exist together. plc is a plain pointer and must be refreshed along with it.
    project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    project->setFolder(folder);
    plc = project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
}

void HmiDesignerFixture::TearDown()
{
    // The project goes first. Objects it passed to deleteLater() are then destroyed by the
    // explicit send, as no event loop is sure to run before the next test, and the registrations
    // are withdrawn last.
    project.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PlcHostServices::reset();
    IdeCommands::makePlcHmiFrame.unregister();
    IdeCommands::makeHmiDeviceFrame.unregister();
}

HmiManagerFrame *HmiDesignerFixture::frame() const
{
    // Gives null when the PLC's frame is missing or of another class.
    return qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
}

QString HmiDesignerFixture::addScreen(const QString &id, const QString &kind)
{
    HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
    document.kind = kind;
    // The id returned is the name the editor reports, which callers should use rather than the one
    // they asked for. It is empty when no editor was created.
    HmiScreenEditor *editor = frame()->createScreenEditor(id, document, false);
    return editor ? editor->name() : QString();
}

HmiScreenEditor *HmiDesignerFixture::editorWith(const QVector<HmiElement> &elements, const QString &kind)
{
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 640, 400);
    document.kind = kind;
    document.elements = elements;
    return frame()->createScreenEditor(QStringLiteral("Main"), document, false);
}

int elementsBoundTo(const HmiDocument &document, const QString &var)
{
    // The count goes up per binding: an element with two bindings to var adds 2.
    int count = 0;
    for (const HmiElement &element : document.elements) {
        for (const HmiBinding &binding : element.bindings)
            count += binding.var == var ? 1 : 0;
    }
    return count;
}

QByteArray pngBytes()
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

HmiElement testElement(const QString &id, const QString &type, int x, int y, int w, int h, int z)
{
    HmiElement e;
    e.id = id;
    e.type = type;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    e.z = z;
    return e;
}

QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QStringList runPopupMenu(const std::function<void()> &open, const QString &choose)
{
    // Shared, so a timer that outlives a call that showed no menu writes nowhere harmful.
    auto texts = std::make_shared<QStringList>();
    // Queued before open() because open() blocks while the menu is shown; the timer fires in the
    // menu's own event loop. With no popup up by then, the result stays empty.
    QTimer::singleShot(0, [texts, choose] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        *texts = entryTexts(menu);
        // The texts are already copied here, so an entry that changes the menu cannot alter the
        // result. Triggering an action from code does not close the popup, hence the explicit
        // close that lets open() return.
        QAction *chosen = choose.isEmpty() ? nullptr : entry(menu, choose);
        if (chosen)
            chosen->trigger();
        menu->close();
    });
    open();
    return *texts;
}

void pressOk(QDialog *dialog)
{
    // The dialog is the timer's context object, so the click is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, dialog, [dialog] {
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
            buttons->button(QDialogButtonBox::Ok)->click();
    });
}

void clickLater(QDialog *dialog, const QString &text)
{
    // The button is looked up now and clicked later, so a missing one is reported at the step that
    // asked for it.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            QTimer::singleShot(0, button, &QPushButton::click);
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

void treeMenu(HmiManagerFrame *frame, const QString &screenId, const QString &text)
{
    std::unique_ptr<QMenu> menu(frame->buildScreenMenu(screenId));
    QAction *chosen = entry(menu.get(), text);
    ASSERT_NE(chosen, nullptr) << text.toStdString();
    ASSERT_TRUE(chosen->isEnabled()) << text.toStdString();
    chosen->trigger();
    // The second pass picks up events that were posted while the first one ran. The menu lives
    // until the function ends, so its action outlasts both.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void newScreenFromThePage(HmiManagerFrame *frame)
{
    // The answerer must exist before the button is pressed, because the press opens the modal
    // window. A window without a button box is closed, so it cannot block the test.
    ModalAnswerer answerer([](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr)
            buttons->button(QDialogButtonBox::Ok)->click();
        else
            modal->close();
    });
    ASSERT_TRUE(pressPageButton(frame->pageTabs()->widget(0), QStringLiteral("New screen")));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void expectOneStepTheFramesUndoAndRedoTakeToTheByte(HmiManagerFrame *frame, const QString &label,
                                                    const std::function<void()> &road, const std::function<bool()> &made)
{
    // Whole written projects are compared, so a side effect outside the expected change also shows
    // up. The label is checked through the action: for "Move" its text must be "Undo Move".
    const QByteArray before = hmiWrittenProject(frame->store);
    const int steps = frame->store.undoCount();
    road();
    EXPECT_TRUE(made());
    const QByteArray after = hmiWrittenProject(frame->store);
    EXPECT_NE(after, before);
    EXPECT_EQ(frame->store.undoCount(), steps + 1);
    QAction *undo = frame->history()->undoAction();
    EXPECT_EQ(undo->text(), QStringLiteral("Undo ") + label);
    undo->trigger();
    EXPECT_EQ(hmiWrittenProject(frame->store), before);
    frame->history()->redoAction()->trigger();
    EXPECT_EQ(hmiWrittenProject(frame->store), after);
}

bool pressPageButton(QWidget *page, const QString &text)
{
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        // True means a button with that text was found; Qt ignores click() on a disabled one.
        if (button->text() == text) {
            button->click();
            return true;
        }
    }
    return false;
}

QAction *editorHistoryAction(const HmiScreenEditor *editor, bool undo)
{
    const QString name = undo ? QStringLiteral("Undo") : QStringLiteral("Redo");
    for (const QToolBar *bar : editor->findChildren<QToolBar *>()) {
        for (QAction *action : bar->actions()) {
            // The space matters: "Undo" and "Undo Move" match, while "Undone" does not.
            if (action->text() == name || action->text().startsWith(name + QLatin1Char(' ')))
                return action;
        }
    }
    return nullptr;
}

QString editorsApartFromProject(const HmiManagerFrame *frame)
{
    QStringList apart;
    for (auto it = frame->openEditors().cbegin(); it != frame->openEditors().cend(); ++it) {
        // An entry may hold a null editor, which has nothing to compare.
        if (!it.value())
            continue;
        HmiDocument shown = it.value()->currentDocument();
        const HmiDocument stored = frame->store.documents().value(it.key());
        // The stored size is copied over the shown one, so a difference in size alone is not
        // reported.
        shown.width = stored.width;
        shown.height = stored.height;
        if (shown.toJson() != stored.toJson())
            apart << QStringLiteral("the editor of %1 shows it apart from the project").arg(it.key());
    }
    return apart.join(QLatin1Char('\n'));
}

EditorHistory historyOf(HmiScreenEditor *editor)
{
    return {editor};
}

// The old bound is read in the initializer, before the body changes it. The bound is set through a
// static function rather than on one store, so the destructor must put it back for later tests.
LoweredHistoryBound::LoweredHistoryBound(qint64 bytes) : kept(HmiProjectStore::historyBound())
{
    HmiProjectStore::setHistoryBound(bytes);
}

LoweredHistoryBound::~LoweredHistoryBound()
{
    HmiProjectStore::setHistoryBound(kept);
}

int EditorHistory::count() const
{
    const HmiProjectStore &store = editor->frame()->store;
    // With three steps of which one is undone this is 2 + 1 = 3, while index() gives 2.
    return store.undoCount() + store.redoCount();
}

int EditorHistory::index() const
{
    return editor->frame()->store.undoCount();
}

QString EditorHistory::undoText() const
{
    return editor->frame()->store.undoText();
}

QString EditorHistory::redoText() const
{
    return editor->frame()->store.redoText();
}

bool EditorHistory::canUndo() const
{
    return editor->frame()->store.canUndo();
}

bool EditorHistory::canRedo() const
{
    return editor->frame()->store.canRedo();
}

void EditorHistory::undo() const
{
    // The editor must have this entry in a tool bar, as the action found is triggered directly.
    editorHistoryAction(editor, true)->trigger();
}

void EditorHistory::redo() const
{
    editorHistoryAction(editor, false)->trigger();
}

void EditorHistory::setIndex(int at) const
{
    // From index 5 to 2 this presses Undo three times and the second loop does nothing. A place
    // beyond either end stops at that end, and the turn limit ends the loop if a press fails to
    // move the history.
    for (int turns = 0; turns < 10000 && index() > at && canUndo(); ++turns)
        undo();
    for (int turns = 0; turns < 10000 && index() < at && canRedo(); ++turns)
        redo();
}

std::function<void(QDialog *)> answerInput(const QString &text)
{
    return [text](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        ASSERT_NE(input, nullptr);
        input->setTextValue(text);
        input->accept();
    };
}

QStringList addFromSceneGallery(HmiManagerFrame *frame, const QString &file)
{
    // Two dialogs come in turn: the choice of gallery, then its list. The row is matched by its
    // user data, not by the text shown.
    DialogSteps steps({answerInput(QStringLiteral("Official scene gallery")), [file](QDialog *dialog) {
                           auto *list = dialog->findChild<QListWidget *>(QStringLiteral("sceneGalleryList"));
                           ASSERT_NE(list, nullptr);
                           for (int row = 0; row < list->count(); ++row)
                               if (list->item(row)->data(Qt::UserRole).toString() == file)
                                   list->setCurrentRow(row);
                           pressOk(dialog);
                       }});
    frame->addGalleryResourceTriggered();
    return steps.answerer.texts;
}

// The answerer is the last member, so it is built after the queues its callback uses and destroyed
// before them. The callback holds this, so the object must stay where it is.
DialogSteps::DialogSteps(QList<std::function<void(QDialog *)>> steps)
    : steps(std::move(steps)), answerer([this](QWidget *modal) { step(modal); })
{
}

void DialogSteps::step(QWidget *modal)
{
    auto *plain = qobject_cast<QMessageBox *>(modal);
    if (plain)
        boxes.append(plain->windowTitle() + QLatin1Char('|') + plain->text());
    // Message boxes take from replies, never from steps, and are not counted in dialogs.
    if (plain || qobject_cast<ModernMessageBox *>(modal)) {
        if (replies.isEmpty())
            modal->close();
        else
            clickButton(replies.takeFirst())(modal);
        return;
    }
    auto *dialog = qobject_cast<QDialog *>(modal);
    if (!dialog)
        return;
    ++dialogs;
    // takeFirst() removes the step before it runs, so a dialog opened from within it gets the
    // following step.
    if (steps.isEmpty())
        dialog->reject();
    else
        steps.takeFirst()(dialog);
}

std::function<void(QDialog *)> typeAndAccept(const char *field, const QString &text)
{
    // The lambda keeps the pointer, not a copy of the characters, so field must outlive the step,
    // as a string literal does. A missing line edit is passed over and OK is still pressed.
    return [field, text](QDialog *dialog) {
        if (QLineEdit *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(field)))
            edit->setText(text);
        pressOk(dialog);
    };
}

QList<std::function<void(QDialog *)>> libraryScriptSteps(const QString &id, const QString &source)
{
    auto nameAndEdit = [id](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("scriptId"))->setText(id);
        clickLater(dialog, QStringLiteral("Edit"));
    };
    auto typeSource = [source](QDialog *dialog) {
        auto *editor = dialog->findChild<HmiScriptEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setSource(source);
        pressOk(dialog);
    };
    // The library dialog is answered twice: first to name the script and press Edit, then, after
    // the source editor closes, to press OK. Edit is clicked late so that the first step has
    // returned before the editor opens.
    return {nameAndEdit, typeSource, [](QDialog *dialog) { pressOk(dialog); }};
}

std::function<void(QDialog *)> fillAndAccept(const QList<QPair<QString, QString>> &fields)
{
    return [fields](QDialog *dialog) {
        // Fields are set in list order, which matters when one changes another. A text that is no
        // number sets a spin box from 0, and an unknown name fails the test but still lets OK
        // close the dialog.
        for (const auto &field : fields) {
            QWidget *widget = dialog->findChild<QWidget *>(field.first);
            if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
                edit->setText(field.second);
            } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                if (combo->isEditable())
                    combo->setCurrentText(field.second);
                else
                    combo->setCurrentIndex(combo->findText(field.second));
            } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
                spin->setValue(field.second.toInt());
            } else {
                ADD_FAILURE() << "no field " << field.first.toStdString();
            }
        }
        pressOk(dialog);
    };
}

std::function<void(QDialog *)> chooseFile(const QString &path, QString *proposed)
{
    return [path, proposed](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(files, nullptr) << dialog->metaObject()->className();
        // The offered name is read before the path replaces the selection. proposed must stay
        // valid until the step runs.
        if (proposed) {
            const QStringList selected = files->selectedFiles();
            *proposed = selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName();
        }
        // Without this option, choosing an existing file would bring up a further question about
        // overwriting it.
        files->setOption(QFileDialog::DontConfirmOverwrite);
        acceptFile(files, path);
    };
}

void HmiDesignerFixture::declare(const char *name, const PLC_DataType &type, const char *address)
{
    auto variable = std::make_shared<PLC_Var>(plc, QString::fromUtf8(name), type);
    variable->setAddress(QString::fromUtf8(address));
    plc->globalVars.push_back(variable);
}

namespace {
// Initializing this constant registers the environment before main() runs the tests. GoogleTest
// takes ownership of the object, so it is not deleted here.
const ::testing::Environment *const englishIde = ::testing::AddGlobalTestEnvironment(new EnglishIdeEnvironment);
}
