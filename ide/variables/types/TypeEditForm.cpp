/*
 * Keeps one user type in two editors, a member table and a Structured Text form, stacked in one
 * widget. Index 0 of the stack is the table and index 1 the text; the one on view holds the
 * current definition, and a signalled change of view fills the newly shown editor from the other.
 * The type's name is not stored here but read from the frame's tab. The constructor makes an empty
 * stack, so setupPage has to run before members, views or files are used. Files pass through the
 * text editor: export with the table on view converts it to text first, import converts the text
 * to rows afterwards.
 */
#include "TypeEditForm.h"

#include "UserTypeFile.h"
#include "UserTypeForm.h"
#include "UserTypeTreeview.h"
#include <variables/tables/VarTreeOps.h>
#include <variables/tables/VarTreeView.h>

#include <foundation/files/FileBytes.h>
#include <foundation/files/LinkFreeFile.h>
#include <st/forms/StEditDTUForm.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QStackedWidget>
#include <QTextCodec>
#include <QUndoStack>

namespace {

// A text longer than the width comes back whole, so nothing is cut: "ab" at width 4 becomes "ab"
// and two blanks.
QString padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

} // namespace

TypeEditForm::TypeEditForm(UserTypeForm *frame, QWidget *parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("TypeEditForm"));
    resize(1040, 738);
    setWindowTitle(QCoreApplication::translate("TypeEditForm", "Form"));
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(m_stack, 0, 0);
    connect(m_stack, &QStackedWidget::currentChanged, this, &TypeEditForm::on_stackedWidget_currentChanged);
}

TypeEditForm::~TypeEditForm() = default;

// Runs once per page. Both editors share the undo stack handed in, which belongs to the whole
// frame and not to this page.
void TypeEditForm::setupPage(ProjectMag *project, QUndoStack *stack)
{
    m_project = project;
    m_undoStack = stack;
    m_view = new UserTypeTreeview(this);
    m_model = new UserTypeTreeModel(project, this, m_view, this);
    m_model->setUndoStack(stack);
    m_view->setModel(m_model);
    m_view->installDelegates();
    const bool enumeration = isEnumerationPage();
    // An enumeration hides the type column, as its members are all INT, and a structure hides the
    // initial value column. A negative result means the header was not found, and nothing is
    // hidden.
    const int hidden = findHeaderColumn(m_model, enumeration ? UserTypeTreeModel::typeTitle()
                                                             : UserTypeTreeModel::initTitle());
    if (hidden >= 0)
        m_view->setColumnHidden(hidden, true);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setStyleSheet(variableTableStyleSheet());
    fitViewColumns(m_view);

    m_text = new StEditDTUForm(this);
    m_text->setBreakpointGutterVisible(false);
    m_text->setProjectMag(project);
    connect(m_text, &StEditDTUForm::typeUpdated, this, &TypeEditForm::updateType);
    m_text->setUndoStack(stack);
    // setLocked passes the state to the editors only if they exist, so a lock set before this
    // point is made up for here.
    if (m_locked)
        m_text->setEditorReadOnly(true);

    // Adding the first widget moves the current index from -1 to 0, which would signal a change of
    // view: the slot would reload the table and clear the frame's undo steps. The order of the two
    // calls fixes table as 0 and text as 1.
    const bool blocked = m_stack->blockSignals(true);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_text);
    m_stack->blockSignals(blocked);
}

// Empty for a page without a frame or outside the tabs, such as one an undo command is holding.
QString TypeEditForm::typeName() const
{
    return m_frame ? m_frame->typeNameOf(this) : QString();
}

QString TypeEditForm::typePath() const
{
    return m_frame ? m_frame->fullPath(true) + QLatin1Char('/') + typeName() : typeName();
}

bool TypeEditForm::isEnumerationPage() const
{
    return m_frame && m_frame->isEnumeration();
}

// An empty stack has index -1, which counts as the table.
int TypeEditForm::currentView() const
{
    return m_stack->currentIndex() == 1 ? 1 : 0;
}

// A silent change only turns the page. Without silence on_stackedWidget_currentChanged also
// converts the definition and clears the undo stack, so a caller that has already filled the text
// must be silent or the text is rebuilt from the table.
void TypeEditForm::setCurrentView(int view, bool silently)
{
    const bool blocked = silently ? m_stack->blockSignals(true) : m_stack->signalsBlocked();
    m_stack->setCurrentIndex(view == 1 ? 1 : 0);
    if (silently)
        m_stack->blockSignals(blocked);
}

QList<UserTypeMember> TypeEditForm::parsedTextMembers(bool *ok)
{
    *ok = false;
    if (!m_text)
        return {};
    // The name is handed over before each parse because the tab may have been renamed since the
    // last one.
    m_text->setTypeName(typeName());
    return userTypeMembers(m_text->parseTypes(ok), isEnumerationPage());
}

// Reads the editor on view. checkTypes reaches the table only; for the text the parser's verdict
// is the result.
bool TypeEditForm::members(QList<UserTypeMember> &out, bool checkTypes)
{
    if (currentView() == 0)
        return m_model->collectRows(out, checkTypes);
    bool ok = false;
    out = parsedTextMembers(&ok);
    return ok;
}

bool TypeEditForm::isCurrentViewValid()
{
    QList<UserTypeMember> list;
    if (currentView() == 0)
        return m_model->collectRows(list, true);
    bool ok = false;
    parsedTextMembers(&ok);
    return ok;
}

// A text that does not parse empties the table instead of leaving older rows in it, so callers
// check the text before they show the table.
void TypeEditForm::loadTableFromText()
{
    bool ok = false;
    const QList<UserTypeMember> list = parsedTextMembers(&ok);
    m_model->loadRows(ok ? list : QList<UserTypeMember>());
}

// The verdict of collectRows is not looked at: the text is built from the rows it delivered.
// on_btnSt_clicked asks isCurrentViewValid before it gets here.
void TypeEditForm::loadTextFromTable()
{
    QList<UserTypeMember> list;
    m_model->collectRows(list, true);
    m_text->setTextSilently(membersToText(list));
}

// Initial values are written for enumerators only. Members A with value 1 and Long without one
// give "(", "    A    := 1,", "    Long" and ")" on four lines.
QString TypeEditForm::membersToText(const QList<UserTypeMember> &members) const
{
    QString text;
    if (isEnumerationPage()) {
        // Nameless rows are dropped before anything is written, so that the comma is left out
        // after the last enumerator kept, not after the last row of the table.
        QList<const UserTypeMember *> named;
        int width = 0;
        for (const UserTypeMember &m : members) {
            if (!m.name.simplified().isEmpty()) {
                named.append(&m);
                width = qMax(width, m.name.simplified().size());
            }
        }
        text = QStringLiteral("(\n");
        for (int i = 0; i < named.size(); ++i) {
            const UserTypeMember &m = *named.at(i);
            text += QStringLiteral("    ") + padded(m.name.simplified(), width);
            const QString value = m.init.simplified();
            if (!value.isEmpty())
                text += QStringLiteral(" := ") + value;
            // The comma goes in front of the comment; behind the slashes it would be part of it.
            if (i + 1 < named.size())
                text += QLatin1Char(',');
            const QString comment = m.comment.simplified();
            if (!comment.isEmpty())
                text += QStringLiteral(" // ") + comment;
            text += QLatin1Char('\n');
        }
        text += QLatin1Char(')');
        return text;
    }
    QList<const UserTypeMember *> rows;
    int nameWidth = 0;
    int typeWidth = 0;
    for (const UserTypeMember &m : members) {
        if (m.name.isEmpty() || m.type.isEmpty())
            continue;
        rows.append(&m);
        nameWidth = qMax(nameWidth, m.name.size());
        // One more for the semicolon, which is padded together with the type: INT and REAL give
        // width 5, so "INT; " and "REAL;" end in the same column and the comments line up.
        typeWidth = qMax(typeWidth, m.type.size() + 1);
    }
    text = QStringLiteral("STRUCT\n");
    for (const UserTypeMember *m : rows) {
        // Both texts go into one arg call, which replaces the markers in a single pass, so a
        // percent sign in a name is not taken for a marker.
        text += QStringLiteral("    %1 : %2").arg(padded(m->name, nameWidth), padded(m->type + QLatin1Char(';'), typeWidth));
        if (!m->comment.isEmpty())
            text += QStringLiteral(" // ") + m->comment;
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("END_STRUCT\n");
    return text;
}

// True means the file was read, not that its text parses. With the table on view a bad text leaves
// an empty table, and the callers then turn the page to its text.
bool TypeEditForm::importStFile(const QString &folder, const QString &name, QString *refusal)
{
    QString text;
    if (!readUserTypeFile(folder, name, &text, refusal))
        return false;
    m_text->setTextSilently(text);
    if (currentView() == 0)
        loadTableFromText();
    return true;
}

bool TypeEditForm::exportStFile(const QString &folder, QString *error)
{
    if (currentView() == 0) {
        // With the table on view the text may be out of date. Its signals are blocked so that this
        // refresh does not reach updateType and from there the project.
        const bool blocked = m_text->blockSignals(true);
        loadTextFromTable();
        m_text->blockSignals(blocked);
    }
    const QString text = m_text->textOrTemplate();
    const QString path = UserTypeForm::typeFilePath(folder, typeName());
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // An empty path is the refusal of typeFilePath. A page outside the tabs has an empty name and
    // ends here too.
    if (path.isEmpty())
        return fail(tr("The type name \"%1\" cannot name a file.").arg(typeName()));
    if (!QDir().mkpath(folder))
        return fail(tr("Cannot create the folder %1").arg(folder));
    if (!writeFileBytes(path, textFileBytes(text)))
        return fail(tr("Cannot write the file %1").arg(path));
    return true;
}

void TypeEditForm::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    setProperty("nameLocked", locked);
    if (m_text)
        m_text->setEditorReadOnly(locked);
    if (m_view) {
        // The table has no read-only flag of its own: locking takes away every way to start an
        // edit, and unlocking sets these three again.
        m_view->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                             | QAbstractItemView::EditKeyPressed);
        m_view->viewport()->update();
    }
}

void TypeEditForm::on_stackedWidget_currentChanged(int index)
{
    if (index == 0)
        loadTableFromText();
    else
        loadTextFromTable();
    // The steps refer to rows by number, and the rows may just have been replaced. The stack is
    // the frame's, so the steps of its other pages go as well.
    if (m_undoStack)
        m_undoStack->clear();
}

void TypeEditForm::updateType()
{
    if (m_frame)
        m_frame->notifyTypesChanged();
}
