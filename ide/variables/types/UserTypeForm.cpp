/*
 * Manages all structures or all enumerations of a project, one tab per type, with a tool bar and
 * one undo stack for the frame. Tab texts are the type names, and from them come the file names,
 * the project file's entries and the names in the type table. User actions are pushed as commands,
 * and changes to the set of types end in notifyTypesChanged, which has the project refresh its
 * types. The project file records name, view and lock of each type, while the members go to one
 * ".st" file per type. Opening, or importing a single file, clears the undo stack, as its steps
 * would no longer fit the tabs.
 */
#include "UserTypeForm.h"

#include <variables/const/DefineVar_Form.h>
#include "TypeEditForm.h"
#include "UserTypeCommands.h"
#include "UserTypeFile.h"
#include "UserTypeTreeview.h"

#include <app/DigestHelpers.h>
#include <app/HorizontalTabWidget.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/TypeLists.h>
#include <plcmodel/TypeTable.h>
#include <project/ProjectMag.h>
#include <st/forms/StEditDTUForm.h>
#include <st/forms/TypeDeclText.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>

namespace {

QString tr_(const char *text)
{
    return QCoreApplication::translate("UserTypeForm", text);
}

const QMargins kPageMargins(10, 10, 0, 0);

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QStringList knownTypeTexts()
{
    QStringList texts;
    for (const PLC_DataType &type : knownTypeList(QStringList()))
        texts.append(type.toText());
    return texts;
}

} // namespace

// One letter, then up to 19 letters, digits or underscores, so 1 to 20 characters: "Motor_1"
// passes, while "1Motor", "_x" and an empty name do not. File paths are built only from names that
// pass.
bool UserTypeForm::isTypeNameText(const QString &name)
{
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,19}$"));
    return rule.match(name).hasMatch();
}

// The one place where a type name becomes a path; an empty result is the refusal. Folder
// "/p/structType/" and name Motor give "/p/structType/Motor.st".
QString UserTypeForm::typeFilePath(const QString &folder, const QString &name)
{
    if (!isTypeNameText(name))
        return QString();
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString path = QDir::cleanPath(withSlash(base) + name + QStringLiteral(".st"));
    // The finished path must lie directly in the folder. Both sides are absolute and cleaned, so
    // the way the folder was written makes no difference.
    if (QFileInfo(path).absolutePath() != base)
        return QString();
    return path;
}

// Cuts a text into its TYPE to END_TYPE blocks, each paired with the name from the line after
// TYPE. The lines "TYPE", "Motor : STRUCT", members, "END_STRUCT;" and "END_TYPE" give the name
// Motor and all of these lines as text; lines between blocks are dropped.
QList<QPair<QString, QString>> UserTypeForm::splitTypeBlocks(const QString &text)
{
    QList<QPair<QString, QString>> blocks;
    if (text.trimmed().isEmpty())
        return blocks;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The word must be alone on its line, in upper or lower case. A line such as "TYPE Motor :"
    // does not open a block.
    auto is = [](const QString &line, const char *word) {
        return line.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    int i = 0;
    while (i < lines.size()) {
        if (!is(lines.at(i), "TYPE")) {
            ++i;
            continue;
        }
        QString name;
        if (i + 1 < lines.size()) {
            name = lines.at(i + 1).trimmed();
            const int colon = name.indexOf(QLatin1Char(':'));
            // Without a colon the whole trimmed line stays the name; the caller then decides
            // whether it is a type name.
            if (colon > 0)
                name = name.left(colon).trimmed();
        }
        // Counts TYPE lines inside the block, so that only the END_TYPE at depth 1 closes it.
        int depth = 1;
        int close = -1;
        for (int j = i + 1; j < lines.size(); ++j) {
            if (is(lines.at(j), "TYPE")) {
                ++depth;
            } else if (is(lines.at(j), "END_TYPE")) {
                if (depth == 1) {
                    close = j;
                    break;
                }
                --depth;
            }
        }
        // A TYPE without its END_TYPE is passed over by one line only, so complete blocks after it
        // are still found.
        if (close < 0) {
            ++i;
            continue;
        }
        blocks.append({name, lines.mid(i, close - i + 1).join(QLatin1Char('\n'))});
        i = close + 1;
    }
    return blocks;
}

UserTypeForm::UserTypeForm(ProjectMag *project, bool enumeration, QWidget *parent)
    : UserTypeFrame(nullptr, parent), m_project(project), m_enumeration(enumeration)
{
    setObjectName(QStringLiteral("UserTypeForm"));
    resize(864, 560);
    setWindowTitle(tr_("Form"));
    setUndoStack(&m_undoStack);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    m_titleWidget = new QWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleWidget"));
    auto *row = new QHBoxLayout(m_titleWidget);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(10, 0, 0, 0);
    struct Button
    {
        const char *name;
        const char *icon;
        QChar glyph;
        QString tip;
        bool fixedMin;
    };
    // The object names are the keys by which toolButton finds the buttons later, so a name changed
    // here has to change at every use.
    const Button buttons[] = {
        {"pushButton_addrow", ":/ambrel/images/module/addline.png", QChar('+'), tr_("Add Variable"), true},
        {"pushButton_delRow", ":/ambrel/images/module/delete.png", QChar(0x2212), QString(), false},
        {"btnExport", ":/ambrel/images/module/export.png", QChar(0x2197), tr_("export to excel"), true},
        {"btnImport", ":/ambrel/images/module/import.png", QChar(0x2199), tr_("import from excel"), true},
        {"btnUndo", ":/ambrel/images/module/undo.png", QChar(0x21B6), tr_("undo"), true},
        {"btnRedo", ":/ambrel/images/module/redo.png", QChar(0x21B7), tr_("redo"), true},
        {"btnLadder", ":/ambrel/images/LD_2.png", QChar('L'), QStringLiteral("LD"), true},
        {"btnSt", ":/ambrel/images/ltEdit.png", QChar('S'), QStringLiteral("ST"), true},
    };
    for (const Button &b : buttons) {
        QPushButton *button = makeFrameButton(m_titleWidget, b.name, b.icon, b.glyph, b.tip, b.fixedMin);
        // The stretch in front of LD pushes the two view buttons away from the editing buttons on
        // the left.
        if (qstrcmp(b.name, "btnLadder") == 0)
            row->addItem(new QSpacerItem(28, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        if (qstrcmp(b.name, "btnLadder") == 0 || qstrcmp(b.name, "btnSt") == 0)
            button->setCheckable(true);
        row->addWidget(button);
    }
    row->addItem(new QSpacerItem(1136, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(m_titleWidget, 0, 0);
    m_tabs = new HorizontalTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setTabPosition(QTabWidget::West);
    m_tabs->setIconSize(QSize(25, 25));
    m_tabs->setTabsClosable(true);
    grid->addWidget(m_tabs, 1, 0);
    enableTabBarExtras(m_tabs, true, true);

    // The first type is added before the tab signals are connected and without an undo step.
    // updateToolButtons at the end of the constructor then sets the buttons for it.
    QString first;
    addType(first, true);
    switchView(0);

    if (auto *bar = qobject_cast<HorizontalTabar *>(m_tabs->tabBar()))
        connect(bar, &HorizontalTabar::sigtabNameChanged, this, &UserTypeForm::renameTypeTab);
    if (QPushButton *add = tabAddButton(m_tabs))
        connect(add, &QPushButton::clicked, this, &UserTypeForm::addTabFromButton);
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &UserTypeForm::closeTypeTab);
    connect(m_tabs, &QTabWidget::currentChanged, this, &UserTypeForm::on_tabWidget_currentChanged);
    QPushButton *undo = toolButton("btnUndo");
    QPushButton *redo = toolButton("btnRedo");
    // The stack starts empty and reports changes only, so the buttons need their first state set
    // by hand.
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(&m_undoStack, &QUndoStack::canUndoChanged, undo, &QPushButton::setEnabled);
    connect(&m_undoStack, &QUndoStack::canRedoChanged, redo, &QPushButton::setEnabled);
    connect(toolButton("btnLadder"), &QPushButton::clicked, this, &UserTypeForm::on_btnLadder_clicked);
    connect(toolButton("btnSt"), &QPushButton::clicked, this, &UserTypeForm::on_btnSt_clicked);
    connect(undo, &QPushButton::clicked, this, &UserTypeForm::on_btnUndo_clicked);
    connect(redo, &QPushButton::clicked, this, &UserTypeForm::on_btnRedo_clicked);
    connect(toolButton("pushButton_addrow"), &QPushButton::clicked, this, &UserTypeForm::on_pushButton_addrow_clicked);
    connect(toolButton("pushButton_delRow"), &QPushButton::clicked, this, &UserTypeForm::on_pushButton_delRow_clicked);
    connect(toolButton("btnExport"), &QPushButton::clicked, this, &UserTypeForm::on_btnExport_clicked);
    connect(toolButton("btnImport"), &QPushButton::clicked, this, &UserTypeForm::on_btnImport_clicked);
    setFolderPath(QStringLiteral("GLOBAL"));
    if (m_enumeration)
        setNameAndTitle(QStringLiteral("UserEnumForm"), tr_("Enum definition"));
    else
        setNameAndTitle(QStringLiteral("UserStructForm"), tr_("Struct definition"));
    updateToolButtons();
}

UserTypeForm::~UserTypeForm()
{
    // Commands hold pages out of their tabs and refer to the tables.
    m_undoStack.clear();
}

// Gives null for a name no button has. Callers use the result without a check, so the name must be
// one from the constructor's list.
QPushButton *UserTypeForm::toolButton(const char *name) const
{
    return m_titleWidget->findChild<QPushButton *>(QLatin1String(name));
}

TypeEditForm *UserTypeForm::pageAt(int index) const
{
    return qobject_cast<TypeEditForm *>(tabPageAt(m_tabs, index));
}

TypeEditForm *UserTypeForm::currentPage() const
{
    return qobject_cast<TypeEditForm *>(currentTabPage(m_tabs));
}

// Looks the page up among the tabs; one that an undo step has taken out has no name.
QString UserTypeForm::typeNameOf(const TypeEditForm *page) const
{
    const int index = indexOfTabPage(m_tabs, page);
    return index < 0 ? QString() : m_tabs->tabText(index);
}

QStringList UserTypeForm::visibleTypeNames() const
{
    QStringList names;
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        if (m_tabs->isTabVisible(i))
            names.append(m_tabs->tabText(i));
    }
    return names;
}

QStringList UserTypeForm::otherFrameTypeNames() const
{
    QStringList names;
    if (!m_project)
        return names;
    // qobject_cast turns a null form into null, so a frame that does not exist yet is passed over.
    for (Framebase *form : {m_project->enumForm, m_project->structForm}) {
        auto *frame = qobject_cast<UserTypeFrame *>(form);
        if (frame && frame != this)
            names += frame->visibleTypeNames();
    }
    return names;
}

QString UserTypeForm::typeFolder(const QString &projectFolder) const
{
    return userTypeFolder(projectFolder, m_enumeration);
}

// Tries the base name and then numbered ones until a full pass over the used names finds no match,
// ignoring case. With User_Type and User_Type1 in use the result is User_Type2.
QString UserTypeForm::defaultTypeName() const
{
    QStringList used = knownTypeTexts();
    QStringList tabs = otherFrameTypeNames() + visibleTypeNames();
    for (const QString &tab : tabs)
        used.append(tab.simplified());
    used.removeDuplicates();
    const QString base = m_enumeration ? QStringLiteral("Enum_type") : QStringLiteral("User_Type");
    QString candidate = base;
    int counter = 1;
    for (bool again = true; again;) {
        // The search starts over after each new candidate, because it may equal a name already
        // passed in the list.
        again = false;
        for (const QString &name : used) {
            if (name.compare(candidate, Qt::CaseInsensitive) == 0) {
                candidate = base + QString::number(counter++);
                again = true;
                break;
            }
        }
    }
    return candidate;
}

// An empty name is replaced by a free default, which the caller gets back through the reference.
// No undo step is pushed here; that is left to the caller. The new tab becomes the current one, on
// which open relies.
TypeEditForm *UserTypeForm::addType(QString &name, bool notify)
{
    if (name.isEmpty())
        name = defaultTypeName();
    auto *page = new TypeEditForm(this, m_tabs);
    page->setupPage(m_project, &m_undoStack);
    const int index = appendTabPage(m_tabs, name, page, kPageMargins);
    refreshLockButton(index);
    m_tabs->setCurrentIndex(index);
    // Called after the tab exists, since the project collects its types from the tabs. A caller
    // that still has to load the text passes false.
    if (notify)
        page->updateType();
    return page;
}

void UserTypeForm::addTabFromButton()
{
    QString name;
    TypeEditForm *page = addType(name, true);
    // The new page takes the view the tool bar shows. This comes before the push because a
    // signalled change of view clears the undo stack and would take the new step with it.
    page->setCurrentView(toolButton("btnLadder")->isChecked() ? 0 : 1, false);
    m_undoStack.push(new TypeNewTabCmd(this, indexOfTabPage(m_tabs, page)));
    updateToolButtons();
}

// tabIndex is the tab being renamed, which is left out of the comparison with the other tabs. The
// name must also be free in the other frame and among the known types.
bool UserTypeForm::isTypeNameValid(const QString &name, int tabIndex) const
{
    if (!isTypeNameText(name))
        return false;
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        if (i != tabIndex && m_tabs->isTabVisible(i) && m_tabs->tabText(i) == name)
            return false;
    }
    if (otherFrameTypeNames().contains(name))
        return false;
    return !knownTypeTexts().contains(name);
}

void UserTypeForm::showTypeLockedMessage()
{
    ModernMessageBox::warning(this, tr_("Locked"), tr_("This type is locked and cannot be modified."), QMessageBox::Ok);
}

// The tab already shows the new text when this runs, so a refusal has to write the old one back.
void UserTypeForm::renameTypeTab(int index, const QString &newName, const QString &oldName)
{
    TypeEditForm *page = pageAt(index);
    if (!page)
        return;
    if (page->isLocked()) {
        m_tabs->setTabText(index, oldName);
        showTypeLockedMessage();
        return;
    }
    if (!isTypeNameValid(newName, index)) {
        m_tabs->setTabText(index, oldName);
        return;
    }
    // The project is told here because the rename command skips its first redo and with it its own
    // notification.
    page->updateType();
    m_undoStack.push(new TypeRenameTabCmd(this, index, newName, oldName));
}

void UserTypeForm::closeTypeTab(int index)
{
    TypeEditForm *page = pageAt(index);
    if (!page)
        return;
    if (page->isLocked()) {
        showTypeLockedMessage();
        return;
    }
    // Pushing runs the command's redo at once, and that removes the tab; nothing more is to be
    // done here.
    m_undoStack.push(new TypeDelTabCmd(this, index));
}

// The step TypeLockTabCmd runs in both directions. It changes the page, its tab button and, if the
// page is on view, the tool bar, and pushes nothing itself.
void UserTypeForm::setTypeLocked(TypeEditForm *page, bool locked)
{
    if (!page)
        return;
    page->setLocked(locked);
    const int index = indexOfTabPage(m_tabs, page);
    if (index >= 0)
        refreshLockButton(index);
    if (page == currentPage())
        updateToolButtons();
}

void UserTypeForm::requestTypeLock(TypeEditForm *page, bool locked)
{
    // A request for the state the page already has adds no empty step to the stack.
    if (page && page->isLocked() != locked)
        m_undoStack.push(new TypeLockTabCmd(this, page, locked));
}

void UserTypeForm::refreshLockButton(int index)
{
    auto *bar = qobject_cast<HorizontalTabar *>(m_tabs->tabBar());
    TypeEditForm *page = pageAt(index);
    if (!bar || !page)
        return;
    auto *button = qobject_cast<QToolButton *>(bar->tabButton(index, QTabBar::LeftSide));
    if (!button) {
        button = createTabLockButton(bar);
        // The tab is searched by its button on every click. An index captured when the button was
        // made would be wrong once a tab before it was removed or moved.
        connect(button, &QToolButton::clicked, this, [this, button] {
            auto *bar = m_tabs->tabBar();
            for (int i = 0; i < tabPageCount(m_tabs); ++i) {
                if (bar->tabButton(i, QTabBar::LeftSide) == button) {
                    // The click is pushed as a command, so locking by the tab button can be undone
                    // like the other changes.
                    if (TypeEditForm *owner = pageAt(i))
                        m_undoStack.push(new TypeLockTabCmd(this, owner, !owner->isLocked()));
                    return;
                }
            }
        });
        bar->setTabButton(index, QTabBar::LeftSide, button);
    }
    const bool locked = page->isLocked();
    syncTabLockButton(bar, index, button, locked, locked ? tr_("Unlock this type") : tr_("Lock this type"));
}

void UserTypeForm::showPage(TypeEditForm *page)
{
    setCurrentTabPage(m_tabs, page);
}

void UserTypeForm::notifyTypesChanged()
{
    if (m_project)
        m_project->refreshUserTypes();
}

// Switched off around a batch so that each step need not refresh the project. Whoever switches it
// off has to switch it on again and notify once.
void UserTypeForm::setTypeSyncEnabled(bool enabled)
{
    if (m_project)
        m_project->typeRefreshEnabled = enabled;
}

void UserTypeForm::switchView(int view)
{
    TypeEditForm *page = currentPage();
    if (!page)
        return;
    // Not silent, so a real change carries the definition to the other editor and clears the undo
    // stack. Setting the view already shown signals nothing.
    page->setCurrentView(view, false);
    setViewButtons(page->currentView() == 1);
}

// A checkable button flips by itself when clicked, so both are set here to keep exactly one
// checked. The former blocking states are restored, not just cleared.
void UserTypeForm::setViewButtons(bool textView)
{
    QPushButton *st = toolButton("btnSt");
    QPushButton *ld = toolButton("btnLadder");
    const bool a = st->blockSignals(true);
    const bool b = ld->blockSignals(true);
    st->setChecked(textView);
    ld->setChecked(!textView);
    st->blockSignals(a);
    ld->blockSignals(b);
}

// Row editing and import need an unlocked page with its table on view, while export needs the
// table only. Without a page every button handled here is disabled.
void UserTypeForm::updateToolButtons()
{
    TypeEditForm *page = currentPage();
    const bool table = page && page->currentView() == 0;
    const bool unlocked = page && !page->isLocked();
    for (const char *name : {"pushButton_addrow", "pushButton_delRow", "btnImport"})
        toolButton(name)->setEnabled(table && unlocked);
    toolButton("btnExport")->setEnabled(table);
    toolButton("btnLadder")->setEnabled(page);
    toolButton("btnSt")->setEnabled(page);
    if (page)
        setViewButtons(!table);
}

void UserTypeForm::on_btnLadder_clicked()
{
    TypeEditForm *page = currentPage();
    if (!page)
        return;
    // The table is on view already, but the click has unchecked the button, so its state is put
    // right.
    if (page->currentView() != 1) {
        setViewButtons(false);
        return;
    }
    // Checked before the change because loadTableFromText would answer an unreadable text with an
    // empty table, and the definition would be gone from view.
    if (!page->isCurrentViewValid()) {
        ModernMessageBox::warning(this, tr_("Error"), tr_("Type conversion to an illegal definition is not allowed!"),
                                  QMessageBox::Ok);
        // The text is on view already, so this only puts the two buttons back.
        switchView(1);
        return;
    }
    switchView(0);
    updateToolButtons();
}

void UserTypeForm::on_btnSt_clicked()
{
    TypeEditForm *page = currentPage();
    if (!page)
        return;
    if (page->currentView() == 1) {
        setViewButtons(true);
        return;
    }
    // The conversion would drop rows that do not hold up, so an invalid table stays on view.
    // switchView then only resets the buttons.
    if (!page->isCurrentViewValid()) {
        switchView(0);
        return;
    }
    switchView(1);
    updateToolButtons();
}

void UserTypeForm::on_btnUndo_clicked()
{
    if (m_undoStack.canUndo())
        m_undoStack.undo();
}

void UserTypeForm::on_btnRedo_clicked()
{
    if (m_undoStack.canRedo())
        m_undoStack.redo();
}

void UserTypeForm::on_pushButton_addrow_clicked()
{
    TypeEditForm *page = currentPage();
    if (page && !page->isLocked() && page->currentView() == 0)
        page->tableView()->appendRow();
}

void UserTypeForm::on_pushButton_delRow_clicked()
{
    deleteItem();
}

void UserTypeForm::on_btnExport_clicked()
{
    TypeEditForm *page = currentPage();
    if (page && page->currentView() == 0)
        page->model()->exportToSpreadsheet();
}

void UserTypeForm::on_btnImport_clicked()
{
    TypeEditForm *page = currentPage();
    if (page && !page->isLocked() && page->currentView() == 0)
        page->model()->importFromSpreadsheet();
}

void UserTypeForm::on_tabWidget_currentChanged(int)
{
    updateToolButtons();
}

// Copying leaves the type as it is, so unlike paste, cut and deleteItem it works on a locked page
// too. All four need the table on view.
void UserTypeForm::copy()
{
    TypeEditForm *page = currentPage();
    if (page && page->currentView() == 0)
        page->tableView()->copyRows(page->tableView()->selectedRows());
}

void UserTypeForm::paste()
{
    TypeEditForm *page = currentPage();
    if (page && !page->isLocked() && page->currentView() == 0)
        page->tableView()->pasteRows();
}

void UserTypeForm::cut()
{
    TypeEditForm *page = currentPage();
    if (page && !page->isLocked() && page->currentView() == 0)
        page->tableView()->cutRows(page->tableView()->selectedRows());
}

void UserTypeForm::deleteItem()
{
    TypeEditForm *page = currentPage();
    if (page && !page->isLocked() && page->currentView() == 0)
        page->tableView()->deleteRows(page->tableView()->selectedRows());
}

// Shows the visible tab with exactly this text; an unknown name changes nothing.
void UserTypeForm::showFrame(const QString &text)
{
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        if (m_tabs->isTabVisible(i) && m_tabs->tabText(i) == text) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    }
}

// Makes one page per TYPE block outside the tabs and collects a command for each. Pushing the
// group places them all, so the whole import is a single undo step. Returns false when no block
// could be taken.
bool UserTypeForm::importTypesFromStText(const QByteArray &bytes)
{
    setTypeSyncEnabled(false);
    QList<QUndoCommand *> commands;
    QStringList refused;
    for (const auto &block : splitTypeBlocks(QString::fromUtf8(bytes))) {
        // The name becomes a file name: only type names are taken.
        if (!isTypeNameText(block.first)) {
            refused.append(block.first);
            continue;
        }
        // Without a parent the page belongs to no widget until its command puts it into a tab.
        auto *page = new TypeEditForm(this, nullptr);
        page->setupPage(m_project, &m_undoStack);
        // The view is turned silently before the text is set; a signalled change would build a
        // text from the empty table and clear the undo stack.
        page->setCurrentView(1, true);
        page->textForm()->setTextSilently(block.second);
        int existing = -1;
        // A type whose name is already on a tab is replaced in that tab and keeps its position;
        // others are added at the end.
        for (int i = 0; i < tabPageCount(m_tabs) && existing < 0; ++i) {
            if (m_tabs->tabText(i) == block.first)
                existing = i;
        }
        if (existing >= 0)
            commands.append(new TypeReplaceTabCmd(this, page, existing));
        else
            commands.append(new TypeAddTabCmd(this, page, block.first));
    }
    setTypeSyncEnabled(true);
    if (!refused.isEmpty())
        ModernMessageBox::warning(this, tr_("Import"),
                                  tr_("These TYPE declarations were not imported, their names are not type names:\n%1")
                                      .arg(refused.join(QLatin1Char('\n'))),
                                  QMessageBox::Ok);
    // With no usable block nothing is pushed, so the undo stack stays as it was.
    if (commands.isEmpty())
        return false;
    m_undoStack.push(new GroupTypeCmds(commands, this));
    updateToolButtons();
    return true;
}

// Replaces the type folder as a whole, so afterwards it holds just the files written here. An
// empty list of names stands for all visible types; otherwise only the listed ones are written. On
// failure the problems go to *error and the result is false.
bool UserTypeForm::saveTypeFiles(const QString &folder, const QStringList &names, QString *error)
{
    const QString base = withSlash(folder);
    const QString target = typeFolder(base);
    QDir().mkpath(base);
    // The new files are written beside the folder first, which is replaced
    // only when every file was written.
    QTemporaryDir staging(base + QStringLiteral(".qv-types-XXXXXX"));
    // The folder that takes the type folder's place is made as any folder is (the umask's mode), not with the
    // temporary folder's own 0700; one that replaces a folder keeps that folder's mode.
    const QString written = staging.path() + QStringLiteral("/types");
    // Every later stage runs only while this list is empty, so the first problem keeps the
    // existing folder from being touched.
    QStringList problems;
    if (!staging.isValid() || !QDir().mkdir(written))
        problems.append(tr_("Cannot create a folder in %1").arg(base));
    // typeFolder ends in a slash, which chopped(1) takes off to name the folder itself. The mask
    // 07777 keeps the permission bits and drops those for the kind of file.
    struct stat previous {};
    if (problems.isEmpty() && ::stat(QFile::encodeName(target.chopped(1)).constData(), &previous) == 0 && S_ISDIR(previous.st_mode))
        (void)::chmod(QFile::encodeName(written).constData(), previous.st_mode & 07777);
    for (int i = 0; problems.isEmpty() && i < tabPageCount(m_tabs); ++i) {
        TypeEditForm *page = pageAt(i);
        if (!page || !m_tabs->isTabVisible(i))
            continue;
        if (!names.isEmpty() && !names.contains(page->typeName()))
            continue;
        // The page writes its own file under its tab's name; a page with its table on view
        // converts it to text first.
        QString problem;
        if (!page->exportStFile(withSlash(written), &problem))
            problems.append(problem);
    }
    if (problems.isEmpty()) {
        QDir old(target);
        const QString aside = base + QStringLiteral(".qv-types-old");
        // What an earlier run may have left under this name is removed, so that the rename below
        // finds the name free.
        QDir(aside).removeRecursively();
        const bool hadOld = old.exists();
        // The swap takes three steps: the old folder is moved aside, the new one takes its name,
        // and then the old one is deleted. Until the last step the previous files still exist.
        if (hadOld && !QDir().rename(target.chopped(1), aside)) {
            problems.append(tr_("Cannot replace the folder %1").arg(target));
        } else if (!QDir().rename(written, target.chopped(1))) {
            // The new folder could not take the name, so the old one is moved back to it.
            if (hadOld)
                QDir().rename(aside, target.chopped(1));
            problems.append(tr_("Cannot replace the folder %1").arg(target));
        } else {
            QDir(aside).removeRecursively();
        }
    }
    if (problems.isEmpty())
        return true;
    if (error)
        *error = tr_("The type files were not saved; %1 keeps its previous files:\n%2")
                     .arg(target, problems.join(QLatin1Char('\n')));
    return false;
}

bool UserTypeForm::exportTypeFiles(const QString &folder, const QStringList &names)
{
    return saveTypeFiles(folder, names);
}

// Brings one type in from a file. A type that exists is overwritten only if asked for and not
// locked; a missing one gets a new tab.
void UserTypeForm::importTypeFile(const QString &folder, const QString &name, bool overwrite)
{
    if (!isTypeNameText(name))
        return;
    TypeEditForm *page = nullptr;
    for (int i = 0; i < tabPageCount(m_tabs) && !page; ++i) {
        if (m_tabs->isTabVisible(i) && m_tabs->tabText(i) == name)
            page = pageAt(i);
    }
    // A locked type keeps its definition, as it refuses every other import.
    if (page && (!overwrite || page->isLocked()))
        return;
    if (!page) {
        QString newName = name;
        // No notification yet, as the page is still empty.
        page = addType(newName, false);
    }
    page->importStFile(folder, name);
    // As on opening: a text the table cannot read stays a text.
    if (page->currentView() == 0 && !page->textForm()->toPlainText().trimmed().isEmpty()) {
        bool parsed = false;
        page->textForm()->setTypeName(name);
        page->textForm()->parseTypes(&parsed);
        // Silent, because a signalled change would write the text anew from the table, which the
        // failed parse has left empty.
        if (!parsed)
            page->setCurrentView(1, true);
    }
    // The steps before the import no longer match the pages.
    m_undoStack.clear();
    updateToolButtons();
}

// False when no visible tab has the name or the type is locked.
bool UserTypeForm::removeType(const QString &name)
{
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        if (!m_tabs->isTabVisible(i) || m_tabs->tabText(i) != name)
            continue;
        TypeEditForm *page = pageAt(i);
        if (!page || page->isLocked())
            return false;
        // Given way to a type of the other kind: undoing it would bring a second type of one name.
        m_undoStack.push(new TypeDelTabCmd(this, i));
        // Clearing deletes the command just pushed, and its destructor disposes of the page it
        // took out of the tab.
        m_undoStack.clear();
        updateToolButtons();
        return true;
    }
    return false;
}

// Exports the page to a temporary folder and compares the two folders. It is true only when the
// stored folder has the same file names, here just the page's own file, with the same bytes.
bool UserTypeForm::pageMatchesTypeFolder(TypeEditForm *page, const QString &folder)
{
    QTemporaryDir scratch;
    if (!scratch.isValid() || !page->exportStFile(withSlash(scratch.path())))
        return false;
    const QDir written(scratch.path());
    const QDir stored(folder);
    // Both lists are sorted by name, so they can be compared as a whole whatever order the file
    // system gives.
    const QStringList files = written.entryList(QDir::Files, QDir::Name);
    if (files != stored.entryList(QDir::Files, QDir::Name))
        return false;
    for (const QString &file : files) {
        QFile a(written.filePath(file));
        QFile b(stored.filePath(file));
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
            return false;
    }
    return true;
}

void UserTypeForm::open(QDomElement &domnode)
{
    // The steps go first, since they refer to tabs and pages that are cleared next.
    m_undoStack.clear();
    clearTabPages(m_tabs);
    TypeTable::instance().removeUserTypes();
    const QString folder = typeFolder(m_project ? m_project->folder : QString());
    const QString tag = m_enumeration ? QStringLiteral("enumType") : QStringLiteral("structType");
    QStringList refused;
    QStringList unread;
    for (QDomElement e = domnode.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != tag)
            continue;
        QString name = e.attribute(QStringLiteral("name"));
        // A name from the file names a file: only type names are read.
        if (!isTypeNameText(name)) {
            refused.append(name);
            continue;
        }
        const QStringList visible = visibleTypeNames();
        const int same = visible.indexOf(name);
        // An entry that repeats a name is skipped when the page already there matches the stored
        // files.
        if (same >= 0) {
            TypeEditForm *page = pageAt(same);
            if (page && pageMatchesTypeFolder(page, folder))
                continue;
        }
        name = uniqueName(visible, name);
        TypeEditForm *page = addType(name, true);
        bool ok = false;
        const uint view = e.attribute(QStringLiteral("type")).toUInt(&ok);
        // switchView works on the current page, which is the one addType has just added. An
        // attribute that is missing or not a number gives the table.
        switchView(ok && view == 1 ? 1 : 0);
        QString refusal;
        // A file that is simply absent leaves the refusal empty and is not reported. One that is
        // there but was refused is listed for the user and marked in the project's inventory.
        if (!page->importStFile(folder, name, &refusal) && !refusal.isEmpty()) {
            const QString path = typeFilePath(folder, name);
            unread.append(tr_("%1 (%2)").arg(QDir::toNativeSeparators(path), refusal));
            if (m_project)
                m_project->inventory().markUnread(path);
        }
        // A table would lose a stored text it cannot read: such a page opens as text. A type
        // without members, as a new project writes it, loses nothing in the table.
        if (page->currentView() == 0 && !hasNoTypeMembers(page->textForm()->toPlainText(), name)) {
            bool parsed = false;
            page->textForm()->setTypeName(name);
            page->textForm()->parseTypes(&parsed);
            // Silent so that the stored text stays; a signalled change would replace it with one
            // made from the empty table.
            if (!parsed)
                page->setCurrentView(1, true);
        }
        // Set on the page directly and not by a command, so opening adds no undo step. The tab's
        // button is then brought in line.
        page->setLocked(e.attribute(QStringLiteral("locked")) == QLatin1String("1"));
        refreshLockButton(indexOfTabPage(m_tabs, page));
    }
    // The frame is not left without a type: if no entry produced a tab, one with a default name is
    // added.
    if (tabPageCount(m_tabs) == 0) {
        QString name;
        addType(name, true);
    }
    m_undoStack.clear();
    if (!refused.isEmpty() && m_project)
        m_project->noteReadProblem(
            tr_("These types were left out: their names are not type names and cannot name their files:\n%1")
                .arg(refused.join(QLatin1Char('\n'))));
    if (!unread.isEmpty() && m_project)
        m_project->noteReadProblem(tr_("These type files were not read; they are kept as they are, and saving the "
                                       "project does not write them:\n%1")
                                       .arg(unread.join(QLatin1Char('\n'))));
    // One more notification after all tabs are filled, because those sent by addType came before
    // the texts were read.
    notifyTypesChanged();
    updateToolButtons();
}

// Writes only name, view and lock; the members are written by saveTypeFiles. Hidden tabs are left
// out.
void UserTypeForm::save(QDomDocument *domdoc, QDomElement *element)
{
    if (!domdoc || !element)
        return;
    const QString tag = m_enumeration ? QStringLiteral("enumType") : QStringLiteral("structType");
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        TypeEditForm *page = pageAt(i);
        if (!page || !m_tabs->isTabVisible(i))
            continue;
        QDomElement e = domdoc->createElement(tag);
        e.setAttribute(QStringLiteral("name"), m_tabs->tabText(i));
        // The attribute "type" holds the view, 0 for the table and 1 for the text, and open reads
        // it back that way.
        e.setAttribute(QStringLiteral("type"), QString::number(page->currentView()));
        e.setAttribute(QStringLiteral("locked"), page->isLocked() ? QStringLiteral("1") : QStringLiteral("0"));
        element->appendChild(e);
    }
}

void UserTypeForm::collectTypeDefinitions(TypeDefinitionMap &entries) const
{
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        TypeEditForm *page = pageAt(i);
        if (!page || !m_tabs->isTabVisible(i))
            continue;
        QList<UserTypeMember> members;
        // Read from whichever editor is on view, with the table's type check off. A failed read is
        // passed on as ok, so the type is entered with a row that is not valid if no members came
        // back.
        const bool ok = page->members(members, false);
        addTypeDefinition(entries, m_tabs->tabText(i).simplified(), m_enumeration, members, ok);
    }
}

// Finds the tab of a type or adds one. An existing tab is returned whatever its name looks like;
// only a new one has to pass the name rule. Null means the name was empty or not a type name, and
// created is true only for a new tab.
QWidget *UserTypeForm::ensureTypeTab(const QString &typeName, bool *created)
{
    const QString name = typeName.trimmed();
    if (created)
        *created = false;
    if (name.isEmpty())
        return nullptr;
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        if (m_tabs->isTabVisible(i) && m_tabs->tabText(i) == name)
            return pageAt(i);
    }
    if (!isTypeNameText(name))
        return nullptr;
    QString added = name;
    TypeEditForm *page = addType(added, true);
    if (created)
        *created = true;
    return page;
}

void UserTypeForm::markFailedTypes(const QStringList &failed)
{
    // The names are simplified as collectTypeDefinitions does when it enters them, so the two
    // match. Black is set for the others, which clears the red of a type that has since been put
    // right.
    for (int i = 0; i < tabPageCount(m_tabs); ++i)
        m_tabs->tabBar()->setTabTextColor(i, failed.contains(m_tabs->tabText(i).simplified()) ? Qt::red : Qt::black);
}
