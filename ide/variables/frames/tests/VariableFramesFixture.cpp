/*
 * Sets up a project with one PLC for the variable frame tests and supplies helpers that work its
 * tables, menus and saved frames. SetUp installs the frame classes before the PLC is added, then
 * keeps typed pointers to two of the PLC's frames; TearDown undoes this in reverse order. The cell
 * helpers take two routes: editCell calls the delegate directly, while the key helpers send mouse
 * and key events to a shown view. JSON answers are compared by jsonHolds, which runJsonCases calls
 * once per case on a rebuilt fixture.
 */
#include "VariableFramesFixture.h"

#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>
#include <variables/types/UserTypeForm.h>
#include <variables/frames/VarMonitor.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

namespace {

// Pending events run first, so an editor that opens late already has the focus. Focus on the view
// or elsewhere gives null, because only a widget inside the viewport counts as an editor.
QWidget *focusedEditor(QTreeView *view)
{
    QApplication::processEvents();
    QWidget *editor = QApplication::focusWidget();
    return editor && view->viewport()->isAncestorOf(editor) ? editor : nullptr;
}

// The editor the mouse opens on the cell, with the keyboard focus: a click
// makes the cell current, which opens it; a double click on the current cell.
QWidget *openEditorByMouse(QTreeView *view, const QModelIndex &index)
{
    // Without an active window QApplication::focusWidget() is null, and focusedEditor would then
    // miss an editor that is open.
    view->window()->activateWindow();
    QApplication::setActiveWindow(view->window());
    // The click position comes from visualRect, which lies outside the viewport until the cell is
    // scrolled into view.
    view->scrollTo(index);
    view->setFocus();
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (QWidget *editor = focusedEditor(view))
        return editor;
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return focusedEditor(view);
}

} // namespace

void VariableFrames::SetUp()
{
    ProjectFixture::SetUp();
    installVariableFrames();
    // The hook sits here so that a subclass can still replace the project: TypeFrames assigns a
    // new one, and addPlc below then uses it.
    beforePlc();
    plc = addPlc(*project, QStringLiteral("PLC_0"));
    // A frame of another class makes the cast null, so the assertions below also catch a PLC built
    // without the installed classes.
    userFrame = dynamic_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")));
    monitor = dynamic_cast<VarMonitor *>(plc->findSimpleFrame(QStringLiteral("Var monitor")));
    ASSERT_NE(userFrame, nullptr);
    ASSERT_NE(monitor, nullptr);
}

void VariableFrames::TearDown()
{
    uninstallVariableFrames();
    ProjectFixture::TearDown();
}

// The path error is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value. The context must not be null, since its target is written even when the path fails.
Framebase *VariableFrames::frameOf(const QString &path, AiFrameContext *context) const
{
    ToolPathTarget target;
    EXPECT_EQ(project->resolveToolPath(path, target), QString()) << path.toStdString();
    context->target = target.subTarget;
    return target.frame;
}

void VariableFrames::runJsonCases(const std::vector<JsonCase> &cases)
{
    for (const JsonCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case discards the fixture left by the one before, the first case that of the test
        // itself. The project, plc and frame pointers change here, so a case's functions must read
        // the members when they run and not keep earlier copies.
        TearDown();
        SetUp();
        if (c.setUp)
            c.setUp();
        const QJsonObject actual = c.request();
        QString where;
        EXPECT_TRUE(jsonHolds(actual, c.expected, &where))
            << where.toStdString() << "\n" << QJsonDocument(actual).toJson().toStdString();
    }
}

// Each row needs at least three strings, in the order name, type, address. The columns are found
// by their titles, so a changed column order does no harm.
void VariableFrames::typeUserRows(const QString &tab, const QList<QStringList> &rows)
{
    bool created = false;
    UserVarTreeView *view = userFrame->ensureUserVarTab(tab, &created);
    ASSERT_NE(view, nullptr);
    auto *model = qobject_cast<UserVarTreeModel *>(view->model());
    for (const QStringList &row : rows) {
        view->appendRow();
        // The appended row is the last one, so its index is taken from the new row count.
        const QModelIndex index = model->index(model->rowCount() - 1, 0);
        model->setData(cellIndexByHeader(model, index, model->typeTitle),
                       QVariant::fromValue(PLC_DataType::fromDeclarationText(row[1])));
        model->setData(cellIndexByHeader(model, index, model->nameColumnTitle()), row[0]);
        model->setData(cellIndexByHeader(model, index, model->userAddressTitle), row[2]);
    }
}

void TypeFrames::TearDown()
{
    VariableFrames::TearDown();
    // An empty factory is set so that none from this test stays in ProjectMag for later ones.
    ProjectMag::setUserTypeFormFactory({});
    removeUserTypes();
}

UserTypeForm *TypeFrames::structs() const
{
    return static_cast<UserTypeForm *>(project->structForm);
}

UserTypeForm *TypeFrames::enums() const
{
    return static_cast<UserTypeForm *>(project->enumForm);
}

bool jsonHolds(const QJsonObject &actual, const QJsonObject &expected, QString *where)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QJsonValue value = actual.value(it.key());
        // Keys that only the answer has are ignored, and a missing key reads as undefined, which
        // differs even from an expected null. Arrays are compared whole. Expecting {a: {b: 1}} and
        // getting {a: {b: 2}} prepends "b " and then "a ", so where reads "a b ".
        const bool same = it->isObject() && value.isObject() ? jsonHolds(value.toObject(), it->toObject(), where)
                                                             : value == *it;
        if (!same) {
            where->prepend(it.key() + " ");
            return false;
        }
    }
    return true;
}

bool editCell(QTreeView *view, const QModelIndex &index, const std::function<void(QWidget *)> &change)
{
    QAbstractItemDelegate *delegate = view->itemDelegateForColumn(index.column());
    QWidget *editor = delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index);
    if (!editor)
        return false;
    delegate->setEditorData(editor, index);
    change(editor);
    delegate->setModelData(editor, view->model(), index);
    // The view never took over this editor, so it is deleted here.
    delete editor;
    return true;
}

bool typeInCell(QTreeView *view, const QModelIndex &index, const QString &text)
{
    // An editor that is no line edit keeps its content, which is still written back, and the
    // result is true.
    return editCell(view, index, [&text](QWidget *editor) {
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(text);
    });
}

bool keyTextIntoCell(QTreeView *view, const QModelIndex &index, const QString &text)
{
    QWidget *editor = openEditorByMouse(view, index);
    if (!editor)
        return false;
    // Selecting everything first makes the typed text replace the old content instead of joining
    // it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

bool keyChoiceIntoCell(QTreeView *view, const QModelIndex &index, const QString &text)
{
    QWidget *editor = openEditorByMouse(view, index);
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return false;
    const int wanted = combo->findText(text);
    if (wanted < 0)
        return false;
    // The list commits its choice as soon as its entry changes, and closes.
    const QPointer<QComboBox> open(combo);
    // From entry 0 to entry 2 this presses Down twice, or once if the first change closes the
    // list. The guarded pointer turns null when the combo box is deleted, which ends the loop. If
    // the entry is already current, no key is sent.
    while (open && open->currentIndex() != wanted)
        QTest::keyClick(open, open->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    QApplication::processEvents();
    return true;
}

QString savedFrame(Framebase *frame)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("frame"));
    document.appendChild(element);
    frame->save(&document, &element);
    // An indent of -1 leaves out added line breaks and spaces, so the text can be compared
    // directly.
    return document.toString(-1);
}

// The text must match exactly, including any "&" for a shortcut key. Submenus are not searched.
QAction *menuEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}
