/*
 * Builds and drives a tabbed editor for user variables: each tab this code adds holds a
 * UserVarTreeView with its own UserVarTreeModel, and all of them share the frame's one undo stack.
 * Buttons and edit actions go to the current table, and those that change rows first test its
 * lock; closing, renaming and locking a tab are commands pushed on the stack. Tabs can be hidden,
 * and saving and the title and name lookups treat a hidden tab as absent. Loading a project or
 * replacing a table's rows clears the stack first, because its commands refer to the old content.
 * The find bar collects its matches afresh from the current table at each step and keeps only a
 * position in that list.
 */
#include "Var_formForm.h"

#include <variables/const/DefineVar_Form.h>
#include "UserVarAddressAudit.h"
#include "UserVarAllocation.h"
#include "UserVarTreeModel.h"
#include "UserVarTreeView.h"
#include <variables/tables/VarTreeOps.h>

#include <agent/base/AiOutcome.h>
#include <app/HorizontalTabWidget.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/VarDeclarationParser.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QHash>
#include <QJsonObject>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Uses the same translation context that tr() has inside the class, so that code outside the class
// scope and strings held in tables are found under it too.
QString tr_(const char *text)
{
    return QCoreApplication::translate("Var_formForm", text);
}

// The #stSearchBar and #stSearchCount selectors depend on the object names given in buildFindBar,
// and the st_notfound and st_invalid selectors on the properties that updateFindStatus sets.
// Renaming one side alone loses the styling without any error.
const char kFindBarStyle[] =
    "QFrame#stSearchBar { background: #F3F3F3; border: 1px solid #D0D0D0; border-radius: 4px; }"
    "QLineEdit { background: #FFFFFF; color: #1F1F1F; border: 1px solid #C8C8C8; border-radius: 3px;"
    " padding: 2px 4px; }"
    "QLineEdit:focus { border: 1px solid #0078D4; }"
    "QLineEdit[st_notfound=\"true\"], QLineEdit[st_invalid=\"true\"] { background: #FDE7E9;"
    " border: 1px solid #E5A5AB; }"
    "QToolButton { background: transparent; color: #333333; border: 1px solid transparent; padding: 0px 1px; }"
    "QToolButton:hover { background: #E8E8E8; border-radius: 3px; }"
    "QToolButton:checked { background: #D6E8FF; border-radius: 3px; }"
    "QLabel#stSearchCount { color: #6B6B6B; padding: 0px 1px; }";

} // namespace

void setUpVariableTablePage(VarTreeView *view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint &at) {
        QMenu *menu = view->createContextMenu();
        // popup() returns at once while the menu stays open, so the menu has to be on the heap and
        // delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // A scroll area reports the position of a context menu request in viewport coordinates, so
        // it is the viewport that maps it to the screen, not the view.
        menu->popup(view->viewport()->mapToGlobal(at));
    });
    view->setStyleSheet(variableTableStyleSheet());
    view->fitColumns();
}

// Builds the toolbar and find bar first, then the tabs, then the connections. The order matters
// because adding a tab already updates the row buttons.
Var_formForm::Var_formForm(PLC_Project *plc, QWidget *parent) : Framebase(plc, parent)
{
    setObjectName(QStringLiteral("Var_formForm"));
    resize(1286, 686);
    setWindowTitle(tr_("Form"));
    setUndoStack(&m_undoStack);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("titleWidget"));
    auto *row = new QHBoxLayout(title);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(10, 0, 6, 0);
    m_addRow = makeFrameButton(title, "pushButton_addrow", ":/ambrel/images/module/addline.png", QChar('+'),
                               tr_("Add Variable"), true);
    m_delRow = makeFrameButton(title, "pushButton_delRow", ":/ambrel/images/module/delete.png", QChar(0x2212),
                               QString(), false);
    m_undo = makeFrameButton(title, "btnUndo", ":/ambrel/images/module/undo.png", QChar(0x21B6), tr_("undo"), true);
    m_redo = makeFrameButton(title, "btnRedo", ":/ambrel/images/module/redo.png", QChar(0x21B7), tr_("redo"), true);
    m_addToMonitor = makeFrameButton(title, "btnAddToMonitor", ":/ambrel/images/IOVar_online.png", QChar(0x25C9),
                                     tr_("Add current tab to monitor"), true);
    for (QPushButton *button : {m_addRow, m_delRow, m_undo, m_redo, m_addToMonitor})
        row->addWidget(button);
    row->addItem(new QSpacerItem(1139, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buildFindBar(title);
    layout->addWidget(title);

    m_tabs = new HorizontalTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setTabPosition(QTabWidget::West);
    m_tabs->setIconSize(QSize(25, 25));
    m_tabs->setTabsClosable(true);
    layout->addWidget(m_tabs);
    enableTabBarExtras(m_tabs, true, true);
    if (auto *bar = qobject_cast<HorizontalTabar *>(m_tabs->tabBar())) {
        // The limit applies to names typed into the tab bar's editor. Names handed to addNewTab,
        // such as those read from a project, do not pass through it.
        if (bar->renameEdit())
            bar->renameEdit()->setMaxLength(20);
        connect(bar, &HorizontalTabar::sigtabNameChanged, this, &Var_formForm::onTabRenamed);
    }
    setNameAndTitle(QStringLiteral("User variable"), tr("User variables"));
    // The first tab leaves no undo step, so undo cannot take it away. It needs m_addRow and
    // m_delRow to exist, since addNewTab ends in updateRowButtons.
    addNewTab(QString(), false);
    if (QPushButton *add = tabAddButton(m_tabs))
        connect(add, &QPushButton::clicked, this, [this] { addNewTab(QString(), true); });
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &Var_formForm::closeTab);
    // Connected after the first tab is in place, so the slot does not run for that one; addNewTab
    // has already brought the row buttons up to date.
    connect(m_tabs, &QTabWidget::currentChanged, this, &Var_formForm::on_tabWidget_currentChanged);
    // The stack signals only changes of its state, so the disabled state that fits an empty stack
    // has to be set by hand.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    connect(&m_undoStack, &QUndoStack::canUndoChanged, m_undo, &QPushButton::setEnabled);
    connect(&m_undoStack, &QUndoStack::canRedoChanged, m_redo, &QPushButton::setEnabled);
    connect(m_addRow, &QPushButton::clicked, this, [this] { act_addrow(); });
    connect(m_delRow, &QPushButton::clicked, this, [this] { act_deleterow(false); });
    connect(m_undo, &QPushButton::clicked, this, &Var_formForm::on_btnUndo_clicked);
    connect(m_redo, &QPushButton::clicked, this, &Var_formForm::on_btnRedo_clicked);
    connect(m_addToMonitor, &QPushButton::clicked, this, &Var_formForm::on_btnAddToMonitor_clicked);
    updateRowButtons();
}

// Runs while the tables and buttons still exist, as child widgets are deleted later, by the
// QWidget base destructor. The signals that clearing sends therefore still reach live buttons.
Var_formForm::~Var_formForm()
{
    // Commands hold removed tabs and refer to the tables.
    m_undoStack.clear();
}

// Needs the title widget to have its layout already, because the finished bar is appended to it.
// The constructor calls this after adding the expanding spacer, which pushes the bar to the right
// edge.
void Var_formForm::buildFindBar(QWidget *title)
{
    auto *bar = new QFrame(title);
    bar->setObjectName(QStringLiteral("stSearchBar"));
    QFont font = title->font();
    font.setPointSize(8);
    bar->setFont(font);
    bar->setStyleSheet(QString::fromLatin1(kFindBarStyle));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    // Keeps the frame at the size its content asks for, so the spare width of the title row goes
    // to the spacer instead.
    row->setSizeConstraint(QLayout::SetFixedSize);
    m_findField = new QLineEdit(bar);
    m_findField->setPlaceholderText(tr_("Find Var Name..."));
    m_findField->setMinimumWidth(140);
    m_findField->setMaximumWidth(220);
    m_findField->setFixedHeight(22);
    // Lets eventFilter see Enter, Shift+Enter and Escape before the field handles them.
    m_findField->installEventFilter(this);
    row->addWidget(m_findField);
    // The order here is a contract: m_findOptions[0] is read as case, [1] as whole words and [2]
    // as regular expression by findPattern and collectFindMatches, and by callers of findOption.
    const struct
    {
        const char *text;
        const char *tip;
    } options[] = {{"Aa", "Case sensitive match"}, {"ab|", "Match whole words"}, {".*", "Use regular expression"}};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QToolButton(bar);
        button->setText(QString::fromLatin1(options[i].text));
        button->setToolTip(tr_(options[i].tip));
        button->setCheckable(true);
        button->setFixedHeight(20);
        // A changed option can change the whole match list, so the search starts again at the
        // first match.
        connect(button, &QToolButton::toggled, this, [this] { resetFind(); });
        m_findOptions[i] = button;
        row->addWidget(button);
    }
    m_findCount = new QLabel(QStringLiteral("0 of 0"), bar);
    m_findCount->setObjectName(QStringLiteral("stSearchCount"));
    row->addWidget(m_findCount);
    auto *previous = new QToolButton(bar);
    previous->setText(QStringLiteral("\u2191"));
    previous->setToolTip(tr_("Previous Match (Shift+Enter)"));
    previous->setFixedSize(16, 20);
    auto *next = new QToolButton(bar);
    next->setText(QStringLiteral("\u2193"));
    next->setToolTip(tr_("Next Match (Enter)"));
    next->setFixedSize(16, 20);
    row->addWidget(previous);
    row->addWidget(next);
    connect(previous, &QToolButton::clicked, this, &Var_formForm::findPrevious);
    connect(next, &QToolButton::clicked, this, &Var_formForm::findNext);
    connect(m_findField, &QLineEdit::textChanged, this, [this] { resetFind(); });
    title->layout()->addWidget(bar);
}

// ---- tabs

UserVarTreeView *Var_formForm::addNewTab(const QString &strNewName, bool bHasRedo)
{
    // An empty name asks for a generated one. This also covers a project tab with no tab_name
    // attribute, as open passes the empty attribute on.
    const QString name = strNewName.isEmpty() ? nextTabName(m_tabs, tr_("User Variables")) : strNewName;
    auto *view = new UserVarTreeView(m_tabs);
    auto *model = new UserVarTreeModel(view, ownerProject(), ownerProject() ? ownerProject()->project : nullptr, m_tabs);
    // All models get the same stack, so a single undo button can cover the tables of every tab
    // together with the tab commands.
    model->setUndoStack(&m_undoStack);
    view->setModel(model);
    view->installDelegates();
    // These columns are found by title because their position is up to the model; a title that is
    // not among the headers gives a negative column and is skipped.
    for (const QString &hidden : {model->showFormatTitle, model->valueTitle}) {
        const int column = findHeaderColumn(model, hidden);
        if (column >= 0)
            view->setColumnHidden(column, true);
    }
    setUpVariableTablePage(view);
    // The selection model exists only once setModel has run. Giving the view another model later
    // would replace it and lose this connection.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &Var_formForm::updateDelBtn);
    const int index = appendTabPage(m_tabs, name, view, QMargins(10, 10, 0, 0));
    syncTabLockButton(index);
    m_tabs->setCurrentIndex(index);
    // push() runs the command's redo at once, at a moment when the tab is already in the widget.
    // Callers that pass false, such as open, get a tab that undo does not know about.
    if (bHasRedo)
        m_undoStack.push(new VarNewTabCmd(m_tabs, index));
    updateRowButtons();
    return view;
}

// The closing itself is done by VarDelTabCmd, whose redo runs inside push. A locked tab is refused
// with a message and leaves no undo step.
void Var_formForm::closeTab(int index)
{
    UserVarTreeView *view = tabView(index);
    if (view && view->isLocked()) {
        showLockedMessage();
        return;
    }
    m_undoStack.push(new VarDelTabCmd(m_tabs, index));
    // Another tab, or none, may be current now, so the buttons have to follow its lock and
    // selection.
    updateRowButtons();
}

void Var_formForm::onTabRenamed(int index, const QString &newName, const QString &oldName)
{
    UserVarTreeView *view = tabView(index);
    if (view && view->isLocked()) {
        // The tab already shows the new name when the signal arrives, so refusing the rename means
        // putting the old text back.
        m_tabs->setTabText(index, oldName);
        showLockedMessage();
        return;
    }
    m_undoStack.push(new VarRenameTabCmd(m_tabs, index, newName, oldName));
}

// Null when the page is not a user variable table, which is why callers test the result before
// using it.
UserVarTreeView *Var_formForm::tabView(int index) const
{
    return qobject_cast<UserVarTreeView *>(tabPageAt(m_tabs, index));
}

UserVarTreeView *Var_formForm::getCurrentVarTreeView() const
{
    return qobject_cast<UserVarTreeView *>(currentTabPage(m_tabs));
}

// Takes the title of a tab and makes the first visible tab with that title current, ignoring case.
// A blank or unknown title leaves the current tab as it is.
void Var_formForm::showFrame(const QString &showinfo)
{
    const QString wanted = showinfo.trimmed();
    if (wanted.isEmpty())
        return;
    for (int i = 0; i < tabPageCount(m_tabs); ++i)
        if (m_tabs->isTabVisible(i) && m_tabs->tabText(i).compare(wanted, Qt::CaseInsensitive) == 0) {
            m_tabs->setCurrentIndex(i);
            return;
        }
}

// Finds the tab by the identity of its model, so equal titles cannot confuse it. A model on a
// hidden tab gives an empty string, just like an unknown one.
QString Var_formForm::tabTitleOf(const UserVarTreeModel *model) const
{
    for (int i = 0; i < tabPageCount(m_tabs); ++i)
        if (m_tabs->isTabVisible(i) && tabView(i) && tabView(i)->model() == model)
            return m_tabs->tabText(i).trimmed();
    return QString();
}

// Both names are compared trimmed and without regard to case, so " Speed " finds a row named
// "SPEED". The exclusion goes by title, not by page: every tab that carries the excluded title is
// skipped.
QString Var_formForm::findUserVarNameOwnerTab(const QString &name, const QString &excludeTabName) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return QString();
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        const QString title = m_tabs->tabText(i).trimmed();
        UserVarTreeView *view = tabView(i);
        if (!m_tabs->isTabVisible(i) || !view || title.compare(excludeTabName.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        auto *model = qobject_cast<UserVarTreeModel *>(view->model());
        for (int r = 0; model && r < model->rowCount(); ++r) {
            const QString other =
                cellDataByHeader(model, model->index(r, 0), model->nameColumnTitle(), Qt::EditRole).toString();
            if (other.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
                return title;
        }
    }
    return QString();
}

// ---- lock

bool Var_formForm::isVarLocked(QWidget *view) const
{
    auto *userView = qobject_cast<UserVarTreeView *>(view);
    return userView && userView->isLocked();
}

// Sets the lock directly, with no undo step. User actions should go through setVarLockedWithUndo
// or the tab's button, which push a VarLockTabCmd that gets this frame as its host.
void Var_formForm::applyVarLock(QWidget *view, bool lock)
{
    auto *userView = qobject_cast<UserVarTreeView *>(view);
    if (!userView)
        return;
    userView->setLocked(lock);
    // The tab's index is looked up from the view, because it shifts when tabs are moved, added or
    // removed.
    for (int i = 0; i < tabPageCount(m_tabs); ++i)
        if (tabView(i) == userView)
            syncTabLockButton(i);
    // The row buttons describe the current tab only, so locking another one must not touch them.
    if (userView == getCurrentVarTreeView())
        updateRowButtons();
}

void Var_formForm::setVarLockedWithUndo(UserVarTreeView *view, bool locked)
{
    // A request for the state the tab already has pushes nothing, which keeps steps without effect
    // out of the undo history.
    if (view && view->isLocked() != locked)
        m_undoStack.push(new VarLockTabCmd(this, view, locked));
}

// Creates the lock button on the first call for a tab and only refreshes its look on later calls,
// so it can be called whenever the lock may have changed.
void Var_formForm::syncTabLockButton(int index)
{
    UserVarTreeView *view = tabView(index);
    if (!view)
        return;
    QTabBar *bar = m_tabs->tabBar();
    auto *button = qobject_cast<QToolButton *>(bar->tabButton(index, QTabBar::LeftSide));
    if (!button) {
        button = createTabLockButton(bar);
        // The button remembers its view rather than an index, since an index fixed at creation
        // would point at another tab once tabs move or close.
        button->setProperty("lockedView", QVariant::fromValue<QObject *>(view));
        connect(button, &QToolButton::clicked, this, [this, button] {
            auto *owner = qobject_cast<UserVarTreeView *>(button->property("lockedView").value<QObject *>());
            // The target state is worked out at the time of the click. The command then applies
            // it, so a click on the lock can be undone like any other step.
            if (owner)
                m_undoStack.push(new VarLockTabCmd(this, owner, !owner->isLocked()));
        });
        bar->setTabButton(index, QTabBar::LeftSide, button);
    }
    const bool locked = view->isLocked();
    ::syncTabLockButton(bar, index, button, locked, locked ? tr_("Unlock this tab") : tr_("Lock this tab"));
}

void Var_formForm::showLockedMessage()
{
    ModernMessageBox::warning(this, tr_("Locked"), tr_("This variable tab is locked and cannot be modified."),
                              QMessageBox::Ok);
}

// ---- rows

bool Var_formForm::currentLocked() const
{
    // Having no current table counts as locked. Callers rely on this: once currentLocked() is
    // false they use getCurrentVarTreeView() without a null test.
    UserVarTreeView *view = getCurrentVarTreeView();
    return !view || view->isLocked();
}

void Var_formForm::act_addrow()
{
    if (!currentLocked())
        getCurrentVarTreeView()->appendRow();
}

void Var_formForm::act_deleterow(bool)
{
    if (!currentLocked())
        getCurrentVarTreeView()->deleteRows(getCurrentVarTreeView()->selectedVariableRows());
}

void Var_formForm::deleteItem()
{
    act_deleterow(false);
}

void Var_formForm::copy()
{
    // There is no lock test here, unlike in cut and paste, because copying leaves the table
    // unchanged.
    if (UserVarTreeView *view = getCurrentVarTreeView())
        view->copyRows(view->selectedRowsForCopy());
}

void Var_formForm::cut()
{
    if (!currentLocked())
        getCurrentVarTreeView()->cutRows(getCurrentVarTreeView()->selectedRowsForCopy());
}

void Var_formForm::paste()
{
    if (!currentLocked())
        getCurrentVarTreeView()->pasteRows(QStringLiteral("UserVarTreeModel"));
}

// Runs on every change of the current row. Deleting is offered only for a top-level row of an
// unlocked table; a row nested under another one has a valid parent and turns the button off.
void Var_formForm::updateDelBtn()
{
    UserVarTreeView *view = getCurrentVarTreeView();
    if (!view)
        return;
    const QModelIndex current = view->currentIndex();
    m_delRow->setEnabled(!view->isLocked() && current.isValid() && !current.parent().isValid());
}

void Var_formForm::updateRowButtons()
{
    UserVarTreeView *view = getCurrentVarTreeView();
    // This case must be handled here, because updateDelBtn returns early without a view and would
    // leave the delete button as the last tab had it.
    if (!view || view->isLocked()) {
        m_addRow->setEnabled(false);
        m_delRow->setEnabled(false);
        return;
    }
    m_addRow->setEnabled(true);
    updateDelBtn();
}

void Var_formForm::on_tabWidget_currentChanged(int)
{
    updateRowButtons();
    // The match list and position belonged to the tab just left, so the search runs again on the
    // new one and selects its first match, if there is one.
    resetFind();
}

void Var_formForm::on_btnUndo_clicked()
{
    if (m_undoStack.canUndo())
        m_undoStack.undo();
}

void Var_formForm::on_btnRedo_clicked()
{
    if (m_undoStack.canRedo())
        m_undoStack.redo();
}

void Var_formForm::on_btnAddToMonitor_clicked()
{
    // Passes all variables of the current tab, whatever is selected. A locked tab is allowed, as
    // its rows are only read.
    if (UserVarTreeView *view = getCurrentVarTreeView())
        addVariablesToMonitor(ownerProject(), view->allVariables());
}

// ---- project file

void Var_formForm::save(QDomDocument *domdoc, QDomElement *element)
{
    // Tabs are written in their current order, which open then restores. Hidden tabs are left out,
    // so they do not come back when the project is loaded.
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        UserVarTreeView *view = tabView(i);
        if (!view || !m_tabs->isTabVisible(i))
            continue;
        QDomElement tab = userVarTabElement(*domdoc, m_tabs->tabText(i), view->isLocked());
        if (auto *model = qobject_cast<UserVarTreeModel *>(view->model()))
            model->writeXml(*domdoc, tab, userVarListTag());
        element->appendChild(tab);
    }
}

void Var_formForm::open(QDomElement &domnode)
{
    // Has to come before the pages are cleared, since the commands refer to the old tabs and
    // tables.
    m_undoStack.clear();
    // The old tables' variables leave the PLC with them, so a reopened
    // project does not keep variables that are no longer declared.
    for (int i = 0; i < tabPageCount(m_tabs); ++i)
        if (UserVarTreeView *view = tabView(i))
            if (auto *model = qobject_cast<UserVarTreeModel *>(view->model()))
                model->unregisterAllRowVariables();
    clearTabPages(m_tabs);
    bool any = false;
    for (QDomElement tab = domnode.firstChildElement(QStringLiteral("user_var_tab")); !tab.isNull();
         tab = tab.nextSiblingElement(QStringLiteral("user_var_tab"))) {
        any = true;
        // Loaded tabs leave no undo step, so a freshly opened project starts with an empty
        // history.
        UserVarTreeView *view = addNewTab(tab.attribute(QStringLiteral("tab_name")), false);
        if (auto *model = qobject_cast<UserVarTreeModel *>(view->model()))
            model->readXml(tab, userVarListTag());
        // The lock is set after the rows are read. Only the exact value "1" locks the tab; a
        // missing attribute or any other text leaves it unlocked.
        view->setLocked(tab.attribute(QStringLiteral("locked")) == QLatin1String("1"));
        // addNewTab made the button while the table was still unlocked, so it is refreshed here.
        // The tab just added is the last one, hence count minus one.
        syncTabLockButton(tabPageCount(m_tabs) - 1);
    }
    // A project without tab elements still gets one blank tab, so that the frame has a table to
    // work on.
    if (!any)
        addNewTab(QString(), false);
    // Each addNewTab call made its own tab current, which would leave the last one showing.
    if (tabPageCount(m_tabs) > 0)
        m_tabs->setCurrentIndex(0);
    updateRowButtons();
}

// ---- parsed variables

bool Var_formForm::setVarText(const QString &varText, QString *errorOut)
{
    PLC_Project *plc = ownerProject();
    if (!plc) {
        if (errorOut)
            *errorOut = tr_("PLC project is null");
        return false;
    }
    std::vector<PLC_VAR_PTR> variables;
    std::vector<ExtraVarEntry> extra;
    QString error;
    // Parses into local lists, so text that does not parse leaves the table and its undo history
    // untouched.
    if (!parseVarDeclarationText(plc->project, varText, fullPath(false), variables, extra, &error, 1)) {
        // A caller that passes errorOut reports the failure itself. Without it the user gets a
        // message box, provided the parser gave a text.
        if (errorOut)
            *errorOut = error;
        else if (!error.isEmpty())
            QMessageBox::warning(this, tr_("Variable section parsing error"), error, QMessageBox::Ok);
        return false;
    }
    return setParsedUserVars(QList<USER_FUNC_VAR_PTR>(variables.begin(), variables.end()), errorOut);
}

bool Var_formForm::setParsedUserVars(const QList<USER_FUNC_VAR_PTR> &vars, QString *errorOut)
{
    return setParsedUserVarsIn(getCurrentVarTreeView(), vars, errorOut);
}

bool Var_formForm::setParsedUserVarsIn(UserVarTreeView *view, const QList<USER_FUNC_VAR_PTR> &vars,
                                       QString *errorOut)
{
    // Stores the translated reason if the caller wants one and returns false, so each check below
    // can end in a single return.
    const auto fail = [errorOut](const char *text) {
        if (errorOut)
            *errorOut = tr_(text);
        return false;
    };
    if (!view)
        return fail("User variable tree not available");
    if (view->isLocked())
        return fail("This variable tab is locked and cannot be modified.");
    auto *model = qobject_cast<UserVarTreeModel *>(view->model());
    if (!model)
        return fail("User variable model not available");
    // Cleared only after every check has passed, so a refused call keeps the undo history. Older
    // steps would refer to rows that are about to go.
    m_undoStack.clear();
    // Must run while the rows still exist, because the model finds the variables to unregister
    // through them.
    model->unregisterAllRowVariables();
    while (model->rowCount() > 0)
        model->removeRow(0);
    for (const USER_FUNC_VAR_PTR &var : vars) {
        // Null entries are skipped, so the table can end up with fewer rows than the list has
        // items.
        if (var)
            model->appendSavedRow(declaredUserVarRow(*var));
    }
    // Registration is a second pass, made when all rows are in place.
    for (int r = 0; r < model->rowCount(); ++r)
        model->registerRowVariable(model->index(r, 0));
    return true;
}

bool Var_formForm::appendParsedUserVarsForMainProgram(const std::vector<PLC_VAR_PTR> &vars, QString *errorOut)
{
    const auto fail = [errorOut](const QString &text) {
        if (errorOut)
            *errorOut = text;
        return false;
    };
    // Nothing to add counts as success and returns before a tab could be created.
    if (vars.empty())
        return true;
    PLC_Project *plc = ownerProject();
    if (!plc)
        return fail(tr_("PLC project is null"));
    if (!m_tabs)
        return fail(tr_("User variable tab widget not available"));
    // ensureUserVarTab may create a tab, and addNewTab makes a new tab current. The user's tab is
    // remembered so that both success and failure can return to it.
    const int previousTab = m_tabs->currentIndex();
    const auto failBack = [&](const QString &text) {
        if (m_tabs->currentIndex() != previousTab)
            m_tabs->setCurrentIndex(previousTab);
        return fail(text);
    };
    const QString tabName = declaredUserVarTabTitle();
    UserVarTreeView *view = ensureUserVarTab(tabName, nullptr);
    if (!view)
        return failBack(tr_("Failed to ensure default user variable tab \"%1\"").arg(tabName));
    auto *model = qobject_cast<UserVarTreeModel *>(view->model());
    if (!model)
        return failBack(tr_("User variable model not available"));
    std::vector<PLC_VAR_PTR> accepted;
    QString error;
    // All names are checked and all addresses allocated before the first row is appended, so a
    // failure in either step adds no rows.
    if (!newUserVariables(*plc, shownUserVarTabs(this), vars, &accepted, &error))
        return failBack(error);
    // When no variable is accepted there is nothing to allocate, and the call still succeeds
    // without adding rows.
    if (!accepted.empty() && !allocateUserVarAddresses(plc, this, accepted, QString(), &error))
        return failBack(error);
    for (const PLC_VAR_PTR &var : accepted) {
        model->appendSavedRow(declaredUserVarRow(*var));
        // The row just appended is the last one: a table of 4 rows grows to 5, and index 4 is
        // registered.
        model->registerRowVariable(model->index(model->rowCount() - 1, 0));
    }
    if (m_tabs->currentIndex() != previousTab)
        m_tabs->setCurrentIndex(previousTab);
    return true;
}

// Does not test visibility, so rows of hidden tabs are visited as well. With three rows the order
// is 2, 1, 0: removing row 2 does not shift the rows still to come. A visit that answers false
// ends the walk over all tabs, not just its own.
void Var_formForm::forEachUserVarRow(const std::function<bool(UserVarTreeModel *, int)> &visit) const
{
    for (int i = 0; m_tabs && i < tabPageCount(m_tabs); ++i) {
        UserVarTreeView *view = tabView(i);
        auto *model = view ? qobject_cast<UserVarTreeModel *>(view->model()) : nullptr;
        // From the last row, so that a visit may remove its row.
        for (int r = model ? model->rowCount() - 1 : -1; r >= 0; --r) {
            if (!visit(model, r))
                return;
        }
    }
}

void Var_formForm::removeUserVarsByName(const QStringList &names)
{
    forEachUserVarRow([&names](UserVarTreeModel *model, int row) {
        const QModelIndex index = model->index(row, 0);
        // The row's name is trimmed but the listed names are not, so callers must pass them
        // without surrounding blanks. Case does not matter.
        if (names.contains(cellDataByHeader(model, index, model->nameColumnTitle(), Qt::EditRole).toString().trimmed(),
                           Qt::CaseInsensitive))
            model->removeRow(row);
        // Carries on after a match, so every row with a listed name goes, in whichever tab it is.
        return true;
    });
}

// Changes the first row that has both the name and the old address. False means that no row
// matched or that the model refused the new address.
bool Var_formForm::replaceUserVarAddress(const QString &name, const QString &from, const QString &to)
{
    bool replaced = false;
    forEachUserVarRow([&](UserVarTreeModel *model, int row) {
        const QModelIndex index = model->index(row, 0);
        const QString rowName = cellDataByHeader(model, index, model->nameColumnTitle(), Qt::EditRole).toString();
        const QString address = cellDataByHeader(model, index, model->userAddressTitle, Qt::EditRole).toString();
        if (rowName.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) != 0
            || address.trimmed().compare(from.trimmed(), Qt::CaseInsensitive) != 0)
            return true;
        // Through the model, so that the row's variable is registered again with its address.
        replaced = model->setData(cellIndexByHeader(model, index, model->userAddressTitle), to, Qt::EditRole);
        return false;
    });
    return replaced;
}

int Var_formForm::checkParsedUserVarConflict(const QString &name, const PLC_DataType &type, QString *message)
{
    return classifyUserVarName(ownerProject(), this, name, type, message);
}

bool Var_formForm::reportUserVarAuditToBuild(PLC_Project *plc)
{
    // The :: selects the free function; inside the class the member of the same name would hide
    // it.
    return ::reportUserVarAuditToBuild(plc, this);
}

// ---- find bar

QString Var_formForm::findPattern(bool *invalid) const
{
    *invalid = false;
    // An empty field gives an empty pattern that is not marked invalid, so callers can tell
    // "nothing to find" from "bad expression".
    const QString text = m_findField->text();
    if (text.isEmpty())
        return QString();
    // With the expression option off the text is escaped and matches literally: "a.b" becomes
    // "a\.b" and no longer finds "axb".
    QString pattern = m_findOptions[2]->isChecked() ? text : QRegularExpression::escape(text);
    // The group makes both word boundaries hold for the whole text. For the expression "x|y" the
    // result is "\b(?:x|y)\b"; without the group each boundary would bind to one alternative only.
    if (m_findOptions[1]->isChecked())
        pattern = QStringLiteral("\\b(?:%1)\\b").arg(pattern);
    // The finished pattern is what gets tested. It is returned even when it does not compile, so
    // callers must look at the flag before using it.
    const QRegularExpression expression(pattern);
    *invalid = !expression.isValid();
    return pattern;
}

QList<int> Var_formForm::collectFindMatches() const
{
    QList<int> rows;
    bool invalid = false;
    const QString pattern = findPattern(&invalid);
    UserVarTreeView *view = getCurrentVarTreeView();
    // An empty pattern has to stop here, because as a regular expression it would match every
    // name.
    if (pattern.isEmpty() || invalid || !view)
        return rows;
    const QRegularExpression expression(pattern, m_findOptions[0]->isChecked()
                                                     ? QRegularExpression::NoPatternOption
                                                     : QRegularExpression::CaseInsensitiveOption);
    auto *model = qobject_cast<UserVarTreeModel *>(view->model());
    // Only top-level rows are searched, by name. The result is in ascending row order, which
    // findNext and findPrevious rely on for their direction.
    for (int r = 0; model && r < model->rowCount(); ++r) {
        const QString name =
            cellDataByHeader(model, model->index(r, 0), model->nameColumnTitle(), Qt::EditRole).toString();
        if (!name.isEmpty() && expression.match(name).hasMatch())
            rows << r;
    }
    return rows;
}

// Takes a zero-based position and shows it one-based: position 2 of 5 matches reads "3 of 5". A
// position outside the list, such as -1, is shown as the first match.
void Var_formForm::updateFindStatus(int current, int count, bool invalid)
{
    const bool empty = m_findField->text().isEmpty();
    if (invalid || empty || count == 0)
        m_findCount->setText(QStringLiteral("0 of 0"));
    else
        m_findCount->setText(
            QStringLiteral("%1 of %2").arg(current >= 0 && current < count ? current + 1 : 1).arg(count));
    m_findField->setProperty("st_invalid", invalid);
    // Not-found is kept apart from invalid and from an empty field, so an empty field gets no
    // error colour.
    m_findField->setProperty("st_notfound", !invalid && !empty && count == 0);
    // Qt does not re-evaluate property selectors when a dynamic property changes. Without unpolish
    // and polish the field would keep its old colours.
    m_findField->style()->unpolish(m_findField);
    m_findField->style()->polish(m_findField);
}

void Var_formForm::selectMatch(int row)
{
    UserVarTreeView *view = getCurrentVarTreeView();
    auto *model = view ? qobject_cast<UserVarTreeModel *>(view->model()) : nullptr;
    if (!model)
        return;
    const int column = findHeaderColumn(model, model->nameColumnTitle());
    // If the name column is missing, column 0 is used, so that the row can still be selected.
    const QModelIndex index = model->index(row, qMax(0, column));
    view->setCurrentIndex(index);
    view->scrollTo(index);
}

// Starts the search over after the text, an option or the tab has changed. With matches it selects
// the first; without any, the table's selection stays where it was.
void Var_formForm::resetFind()
{
    m_findCurrent = -1;
    bool invalid = false;
    // Called only for the invalid flag, since collectFindMatches returns an empty list for a bad
    // expression and for no match alike.
    findPattern(&invalid);
    const QList<int> matches = collectFindMatches();
    updateFindStatus(-1, matches.size(), invalid);
    if (!invalid && !matches.isEmpty()) {
        m_findCurrent = 0;
        updateFindStatus(0, matches.size(), false);
        selectMatch(matches.first());
    }
}

void Var_formForm::findNext()
{
    bool invalid = false;
    findPattern(&invalid);
    // Collected again on each step, because rows may have been edited, added or removed since the
    // last one.
    const QList<int> matches = collectFindMatches();
    if (invalid || matches.isEmpty()) {
        m_findCurrent = -1;
        updateFindStatus(-1, matches.size(), invalid);
        return;
    }
    const int n = matches.size();
    // m_findCurrent is a position in the match list, not a table row. With 3 matches it goes 0, 1,
    // 2 and back to 0; a position that no longer fits the list starts again at 0.
    m_findCurrent = m_findCurrent >= 0 && m_findCurrent < n ? (m_findCurrent + 1) % n : 0;
    updateFindStatus(m_findCurrent, n, false);
    selectMatch(matches.at(m_findCurrent));
}

void Var_formForm::findPrevious()
{
    bool invalid = false;
    findPattern(&invalid);
    const QList<int> matches = collectFindMatches();
    if (invalid || matches.isEmpty()) {
        m_findCurrent = -1;
        updateFindStatus(-1, matches.size(), invalid);
        return;
    }
    const int n = matches.size();
    // Adding n before subtracting keeps the left side of % from going negative: with 3 matches,
    // position 0 gives (0 + 3 - 1) % 3 = 2, the last match. With no valid position it also starts
    // at the last.
    m_findCurrent = m_findCurrent >= 0 && m_findCurrent < n ? (m_findCurrent + n - 1) % n : n - 1;
    updateFindStatus(m_findCurrent, n, false);
    selectMatch(matches.at(m_findCurrent));
}

bool Var_formForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_findField && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            // Clearing sends textChanged, which runs resetFind, so the count and the colours are
            // reset without further code here.
            m_findField->clear();
            return true;
        }
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true uses the
        // key up, so it reaches neither the field nor the base class.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return Framebase::eventFilter(watched, event);
}

// ---- assistant rows
