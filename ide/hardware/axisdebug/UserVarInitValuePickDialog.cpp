/*
 * Lets the user check numeric variables in the tabs of the user variable form and write one value
 * into their Init Value cells. Choosing a tab puts its model under the check and filter proxies,
 * while m_working carries the checks of the tabs not on show. Set writes to the model at once and
 * keeps an undo command in m_pending. Closing pushes those commands as a single group, Reset
 * undoes them, and so does destroying the dialog before done() has run.
 */
#include "UserVarInitValuePickDialog.h"

#include "UserVarInitProxies.h"

#include <app/HorizontalTabWidget.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <project/PLC_Project.h>
#include <project/UserVariableFrameLookup.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeCommands.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Undo text of each Set's command and of the group that done() pushes.
const QString kSetText = QStringLiteral("Set axis debug value to Init Value");

QString containerName(int kind)
{
    // Kind 0 is position and every other value is speed. These names are stored in the XML, so
    // changing one loses the checks saved under it.
    return kind == 0 ? QStringLiteral("InitVarChecksPosition") : QStringLiteral("InitVarChecksSpeed");
}

void expandAllFrom(QTreeView *tree, const QModelIndex &index)
{
    tree->expand(index);
    for (int row = 0; row < tree->model()->rowCount(index); ++row)
        expandAllFrom(tree, tree->model()->index(row, 0, index));
}

} // namespace

bool InitVarCheckEntry::sameAs(const InitVarCheckEntry &other) const
{
    // Compares tab names exactly, although rememberTabChecks() and restoreTabChecks() ignore their
    // case.
    return tab == other.tab && path == other.path && type == other.type;
}

bool sameChecks(const InitVarCheckList &a, const InitVarCheckList &b)
{
    if (a.size() != b.size())
        return false;
    // Entries are compared position by position, so the same checks in another order count as
    // different.
    for (int i = 0; i < a.size(); ++i) {
        if (!a.at(i).sameAs(b.at(i)))
            return false;
    }
    return true;
}

InitVarCheckList readInitVarChecks(const QDomElement &element, int kind)
{
    InitVarCheckList list;
    // A missing container is not an error; it gives an empty list, the same as no checks.
    const QDomElement container = element.firstChildElement(containerName(kind));
    if (container.isNull())
        return list;
    const QDomNodeList items = container.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.size(); ++i) {
        const QDomElement item = items.at(i).toElement();
        InitVarCheckEntry entry{item.attribute(QStringLiteral("tab")), item.attribute(QStringLiteral("path")),
                                item.attribute(QStringLiteral("type"))};
        // Without a tab or a path an entry can't be matched to a row. An empty type is kept, and
        // restoreTabChecks() lets it match a variable of any type.
        if (!entry.tab.isEmpty() && !entry.path.isEmpty())
            list << entry;
    }
    return list;
}

void writeInitVarChecks(QDomDocument &document, QDomNode element, int kind, const InitVarCheckList &entries)
{
    const QString name = containerName(kind);
    // Searches from the start after each removal, because a removed element no longer leads to its
    // siblings. Duplicate containers go as well, so a later read finds just the new one.
    for (QDomElement old = element.firstChildElement(name); !old.isNull(); old = element.firstChildElement(name))
        element.removeChild(old);
    QDomElement container = document.createElement(name);
    for (const InitVarCheckEntry &entry : entries) {
        if (entry.tab.isEmpty() || entry.path.isEmpty())
            continue;
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("tab"), entry.tab);
        item.setAttribute(QStringLiteral("path"), entry.path);
        if (!entry.type.isEmpty())
            item.setAttribute(QStringLiteral("type"), entry.type);
        container.appendChild(item);
    }
    // The container is appended even when it has no items. element is passed by value, but QDom
    // nodes share their data, so the caller's document changes.
    element.appendChild(container);
}

// ---- construction ---------------------------------------------------------

UserVarInitValuePickDialog::UserVarInitValuePickDialog(PLC_Project *project, const QString &value, int kind,
                                                       const InitVarCheckList &checks, QWidget *parent)
    : QDialog(parent), m_project(project), m_value(value.trimmed()), m_openingValue(value.trimmed()), m_kind(kind),
      m_working(checks), m_opening(checks), m_result(checks)
{
    // Resources in a static library may not register themselves, so this is done by hand before
    // the icon is loaded from its resource path.
    Q_INIT_RESOURCE(ide_hardware_axisdebug);
    setWindowTitle(tr("Set %1 to user variable Init Value").arg(kind == 0 ? tr("Position") : tr("Speed")));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/SET_VAR.png")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(560, 460);
    resize(720, 520);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto *valueRow = new QHBoxLayout;
    m_valueLabel = new QLabel(tr("Value to write:"), this);
    m_valueEdit = new QLineEdit(m_openingValue, this);
    m_valueEdit->setPlaceholderText(tr("Enter value to write"));
    m_valueEdit->setClearButtonEnabled(true);
    m_valueEdit->setMinimumWidth(120);
    valueRow->addWidget(m_valueLabel);
    valueRow->addWidget(m_valueEdit, 1);
    layout->addLayout(valueRow);

    auto *selectedRow = new QHBoxLayout;
    m_selectedLabel = new QLabel(tr("Selected (%1):").arg(0), this);
    m_selectedEdit = new QLineEdit(this);
    m_selectedEdit->setObjectName(QStringLiteral("initVarSelectedEdit"));
    m_selectedEdit->setReadOnly(true);
    m_selectedEdit->setFocusPolicy(Qt::ClickFocus);
    m_selectedEdit->setMinimumHeight(22);
    m_selectedEdit->setStyleSheet(QStringLiteral(
        "QLineEdit#initVarSelectedEdit { background-color: transparent; color: #555555; border: none; border-bottom: "
        "1px solid #A0A0A0; border-radius: 0; padding: 1px 2px; }"));
    auto *clear = new QPushButton(tr("Clear"), this);
    clear->setToolTip(tr("Clear all checked variables"));
    selectedRow->addWidget(m_selectedLabel);
    selectedRow->addWidget(m_selectedEdit, 1);
    selectedRow->addWidget(clear);
    layout->addLayout(selectedRow);

    auto *tabRow = new QHBoxLayout;
    auto *tabLabel = new QLabel(tr("User variable tab:"), this);
    m_tabCombo = new QComboBox(this);
    m_typeCombo = new QComboBox(this);
    m_typeCombo->setMinimumWidth(140);
    tabRow->addWidget(tabLabel);
    tabRow->addWidget(m_tabCombo, 1);
    tabRow->addWidget(new QLabel(tr("Type:"), this));
    tabRow->addWidget(m_typeCombo);
    layout->addLayout(tabRow);

    int labelWidth = 0;
    labelWidth = std::max(labelWidth, QFontMetrics(m_valueLabel->font()).horizontalAdvance(m_valueLabel->text()));
    // Measured with a four-digit count, so the fields beside the labels don't shift as the number
    // of checked variables grows.
    labelWidth = std::max(labelWidth, QFontMetrics(m_selectedLabel->font()).horizontalAdvance(tr("Selected (9999):")));
    labelWidth = std::max(labelWidth, QFontMetrics(tabLabel->font()).horizontalAdvance(tabLabel->text()));
    for (QLabel *l : {m_valueLabel, m_selectedLabel, tabLabel}) {
        l->setFixedWidth(labelWidth + 8);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    auto *searchBar = new QFrame(this);
    searchBar->setObjectName(QStringLiteral("initVarSearchBar"));
    searchBar->setStyleSheet(QStringLiteral(
        "QFrame#initVarSearchBar { background-color: #F3F3F3; border: 1px solid #D0D0D0; border-radius: 4px; } "
        "QLineEdit { background-color: #FFFFFF; color: #1F1F1F; border: 1px solid #C8C8C8; border-radius: 3px; "
        "padding: 2px 4px; } QLineEdit:focus { border: 1px solid #0078D4; } QToolButton { background-color: "
        "transparent; color: #333333; border: 1px solid transparent; padding: 0px 1px; } QToolButton:hover { "
        "background-color: #E8E8E8; border-radius: 3px; } QToolButton:checked { background-color: #D6E8FF; "
        "border-radius: 3px; } QLabel#initVarSearchCount { color: #6B6B6B; padding: 0px 4px; }"));
    auto *search = new QHBoxLayout(searchBar);
    search->setContentsMargins(4, 3, 4, 3);
    search->setSpacing(2);
    m_searchEdit = new QLineEdit(searchBar);
    m_searchEdit->setPlaceholderText(tr("Filter by name / address / type / comment..."));
    m_searchEdit->setMinimumWidth(160);
    m_searchEdit->setFixedHeight(22);
    // eventFilter() takes Enter from this field, where it steps through the matches.
    m_searchEdit->installEventFilter(this);
    m_caseButton = new QToolButton(searchBar);
    m_caseButton->setText(QStringLiteral("Aa"));
    m_caseButton->setCheckable(true);
    m_caseButton->setToolTip(tr("Case sensitive"));
    m_caseButton->setFixedHeight(20);
    m_matchLabel = new QLabel(tr("%1 of %2").arg(0).arg(0), searchBar);
    m_matchLabel->setObjectName(QStringLiteral("initVarSearchCount"));
    m_prevButton = new QToolButton(searchBar);
    m_prevButton->setText(QStringLiteral("\u2191"));
    m_prevButton->setToolTip(tr("Previous match"));
    m_prevButton->setFixedSize(18, 20);
    m_nextButton = new QToolButton(searchBar);
    m_nextButton->setText(QStringLiteral("\u2193"));
    m_nextButton->setToolTip(tr("Next match"));
    m_nextButton->setFixedSize(18, 20);
    search->addWidget(m_searchEdit, 1);
    search->addWidget(m_caseButton);
    search->addWidget(m_matchLabel);
    search->addWidget(m_prevButton);
    search->addWidget(m_nextButton);
    layout->addWidget(searchBar);

    // The tree shows the filter proxy, which reads the check proxy. The check proxy gets its
    // source in onTabComboChanged(), once a tab is chosen.
    m_checkProxy = new UserVarInitCheckProxy(this);
    m_filterProxy = new UserVarInitFilterProxy(this);
    m_filterProxy->setSourceModel(m_checkProxy);
    m_tree = new QTreeView(this);
    m_tree->setModel(m_filterProxy);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setRootIsDecorated(true);
    m_tree->setAnimated(false);
    // Rows stay in the order of the variable table; the header settings below also keep a click on
    // a column title from looking like a sort.
    m_tree->setSortingEnabled(false);
    m_tree->header()->setSectionsClickable(false);
    m_tree->header()->setSortIndicatorShown(false);
    m_tree->setStyleSheet(QStringLiteral(
        "QTreeView::item { height: 24px; border-right: 1px solid black; border-bottom: 1px solid black; }"
        "QHeaderView::section { background-color: rgb(80, 80, 80); border-right: none; border-left: none; color: "
        "white; }QTreeView::item:selected { background-color: #E0E0E0; color: black; }"));
    layout->addWidget(m_tree, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto addButton = [&](const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        // button() finds a button by this name, which is the translated caption and therefore
        // changes with the language.
        b->setObjectName(text);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *selectAll = addButton(tr("Select All"), QString());
    QPushButton *invert = addButton(tr("Invert Selection"), QString());
    QPushButton *set = addButton(tr("Set"), tr("Write Init Value now; Undo is committed as one group when closing"));
    set->setDefault(true);
    QPushButton *reset = addButton(tr("Reset"), tr("Restore Init Values, write text, and checks to when the dialog opened"));
    QPushButton *close = addButton(tr("Close"), tr("Close, remember checks, and push pending Set as one Undo group"));
    layout->addLayout(buttons);

    connect(m_tabCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &UserVarInitValuePickDialog::onTabComboChanged);
    connect(m_typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &UserVarInitValuePickDialog::onTypeFilterChanged);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &UserVarInitValuePickDialog::onFuzzyTextChanged);
    connect(m_caseButton, &QToolButton::toggled, this, &UserVarInitValuePickDialog::onCaseSensitiveToggled);
    connect(m_prevButton, &QToolButton::clicked, this, &UserVarInitValuePickDialog::onFindPrevClicked);
    connect(m_nextButton, &QToolButton::clicked, this, &UserVarInitValuePickDialog::onFindNextClicked);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_checkProxy->clearChecks();
        updateSelectionSummary();
    });
    connect(selectAll, &QPushButton::clicked, this, &UserVarInitValuePickDialog::onSelectAllClicked);
    connect(invert, &QPushButton::clicked, this, &UserVarInitValuePickDialog::onInvertSelectClicked);
    connect(set, &QPushButton::clicked, this, &UserVarInitValuePickDialog::onApplyClicked);
    connect(reset, &QPushButton::clicked, this, &UserVarInitValuePickDialog::onResetClicked);
    // reject() leads to done(), as do Escape and the window's close button, so each of these
    // commits the pending Sets rather than cancelling them.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // An empty role list means that any role may have changed, so it has to count as a change of
    // checks too.
    connect(m_checkProxy, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QVector<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                    updateSelectionSummary();
            });
    // Comes last because it loads a tab, which needs the proxies, the tree and the type list built
    // above.
    fillTabCombo();
}

UserVarInitValuePickDialog::~UserVarInitValuePickDialog()
{
    // Does nothing after done(), which leaves m_pending empty. If the dialog is destroyed without
    // it, the values already written are taken back.
    revertPendingSets();
}

QPushButton *UserVarInitValuePickDialog::button(const QString &text) const
{
    return findChild<QPushButton *>(text);
}

void UserVarInitValuePickDialog::message(int kind, const QString &title, const QString &text)
{
    if (kind == ModernMessageBox::Information)
        ModernMessageBox::information(this, title, text, QMessageBox::Ok);
    else
        ModernMessageBox::warning(this, title, text, QMessageBox::Ok);
}

// ---- tabs -----------------------------------------------------------------

void UserVarInitValuePickDialog::fillTabCombo()
{
    // Becomes the entry of the tab now open in the form; if that tab isn't listed it stays -1 and
    // the first entry is used.
    int selected = -1;
    {
        // Adding the first item makes it current and would load a tab while the list is still
        // being filled.
        const QSignalBlocker blocker(m_tabCombo);
        m_tabCombo->clear();
        if (!m_project)
            return;
        auto *form = userVariableFrame<Var_formForm>(m_project);
        if (!form || !form->getTab()) {
            message(ModernMessageBox::Warning, tr("User variables"), tr("User variable form is not available."));
            return;
        }
        const QTabWidget *tabs = form->getTab();
        UserVarTreeView *current = form->getCurrentVarTreeView();
        for (int i = 0; i < tabPageCount(tabs); ++i) {
            auto *view = qobject_cast<UserVarTreeView *>(tabPageAt(tabs, i));
            if (!view)
                continue;
            // The item holds a bare pointer to the view, so the view must exist for as long as
            // this entry can be chosen.
            m_tabCombo->addItem(QIcon(), tabPageText(tabs, view), QVariant::fromValue<QObject *>(view));
            if (view == current)
                selected = m_tabCombo->count() - 1;
        }
    }
    if (m_tabCombo->count() == 0) {
        message(ModernMessageBox::Warning, tr("User variables"), tr("No user variable tab found."));
        return;
    }
    // Entry 0 is already current from the filling, so choosing it emits nothing, and the direct
    // call below is what loads the tab. For another entry the signal fires as well; the flag keeps
    // that first run from saving checks.
    m_populating = true;
    m_tabCombo->setCurrentIndex(std::max(selected, 0));
    m_populating = false;
    onTabComboChanged(m_tabCombo->currentIndex());
}

UserVarTreeView *UserVarInitValuePickDialog::currentView() const
{
    // Null when the combo box is empty, since its data then holds no object.
    return qobject_cast<UserVarTreeView *>(m_tabCombo->currentData().value<QObject *>());
}

void UserVarInitValuePickDialog::onTabComboChanged(int index)
{
    // The combo box has already moved on, but m_tabName and the proxy's source still belong to the
    // tab being left. Its checks must be saved now, before the next lines clear them.
    if (!m_populating)
        rememberTabChecks();
    // Clearing must come before the source changes: the stored keys are indexes of the old model,
    // and the notification walks that model's rows.
    m_checkProxy->clearChecks();
    // Detached here so that the early returns below leave an empty tree instead of the previous
    // tab's variables.
    m_checkProxy->setSourceModel(nullptr);
    m_tabName.clear();
    m_matches.clear();
    m_currentMatch = -1;
    m_matchLabel->setText(tr("%1 of %2").arg(0).arg(0));
    if (index < 0)
        return;
    auto *view = qobject_cast<UserVarTreeView *>(m_tabCombo->itemData(index).value<QObject *>());
    if (!view || !view->model())
        return;
    // A locked tab is still loaded and its rows can be checked; onApplyClicked() is where writing
    // is refused.
    if (view->isLocked())
        message(ModernMessageBox::Information, tr("User variables"),
                tr("Tab \"%1\" is locked and cannot be modified.").arg(m_tabCombo->itemText(index)));
    m_tabName = m_tabCombo->itemText(index);
    m_checkProxy->setSourceModel(view->model());
    // The order matters: the columns and the type filter need the new source, expanding needs the
    // filtered rows, and the name width is measured on the expanded rows. Matches come last, as
    // they are collected from the filtered tree.
    showTabColumns();
    rebuildTypeFilterCombo();
    m_tree->expandToDepth(0);
    expandGroups();
    fitColumnWidths();
    restoreTabChecks();
    updateSelectionSummary();
    refreshMatches();
}

void UserVarInitValuePickDialog::showTabColumns()
{
    const UserVarTreeModel *vars = varModelOf(m_checkProxy);
    if (!vars)
        return;
    // Hides every column first, then shows five by title, as the key column's title comes from the
    // model. Neither proxy reorders columns, so a column number found in the variable model also
    // fits the tree.
    for (int column = 0; column < m_filterProxy->columnCount(); ++column)
        m_tree->setColumnHidden(column, true);
    for (const QString &title : {vars->nameColumnTitle(), vars->keyColumnTitle(), vars->typeTitle, vars->initValueTitle,
                                 vars->descriptionTitle}) {
        const int column = findHeaderColumn(vars, title);
        if (column >= 0)
            m_tree->setColumnHidden(column, false);
    }
}

void UserVarInitValuePickDialog::rebuildTypeFilterCombo()
{
    m_typeComboUpdating = true;
    // Remembers the chosen type before the list is cleared, so that it survives a change of tab if
    // the new tab has it too.
    const QString kept = m_typeCombo->currentData().toString();
    m_typeCombo->clear();
    m_typeCombo->addItem(tr("(All types)"), QString());
    QStringList texts;
    QStringList seen;
    if (const UserVarTreeModel *vars = varModelOf(m_checkProxy)) {
        // Reads top-level rows only, matching the type filter, which tests nothing deeper. Types
        // differing just in case become one entry in the spelling met first: "INT" followed by
        // "Int" lists "INT".
        for (int row = 0; row < vars->rowCount(); ++row) {
            const QString text = varTypeAt(vars, vars->index(row, 0)).toText().trimmed();
            if (text.isEmpty() || seen.contains(text.toLower()))
                continue;
            seen << text.toLower();
            texts << text;
        }
    }
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString &text : qAsConst(texts))
        m_typeCombo->addItem(text, text);
    int index = 0;
    if (!kept.isEmpty()) {
        // Starts at 1 because entry 0 stands for all types. If the kept type isn't found, index
        // stays 0 and the filter is switched off.
        for (int i = 1; i < m_typeCombo->count(); ++i) {
            if (m_typeCombo->itemData(i).toString().compare(kept, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        }
    }
    m_typeCombo->setCurrentIndex(index);
    m_typeComboUpdating = false;
    // m_typeComboUpdating held back the slot while the list changed, so the final choice is passed
    // to the filter here, once.
    m_filterProxy->setTypeFilter(m_typeCombo->currentData().toString());
}

void UserVarInitValuePickDialog::expandGroups()
{
    for (int row = 0; row < m_filterProxy->rowCount(); ++row) {
        const QModelIndex top = m_filterProxy->index(row, 0);
        // Rows without children have nothing to expand and are left alone.
        if (m_filterProxy->rowCount(top) > 0)
            expandAllFrom(m_tree, top);
    }
}

void UserVarInitValuePickDialog::fitColumnWidths()
{
    const UserVarTreeModel *vars = varModelOf(m_checkProxy);
    if (!vars)
        return;
    QHeaderView *header = m_tree->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    const int name = findHeaderColumn(vars, vars->nameColumnTitle());
    if (name >= 0) {
        // ResizeToContents is switched on just to measure. Back in Interactive mode the width can
        // be set: contents of 150 give 158 and are raised to 200, 300 gives 308, and 500 gives 508
        // and is cut to 420.
        header->setSectionResizeMode(name, QHeaderView::ResizeToContents);
        const int contents = header->sectionSize(name);
        header->setSectionResizeMode(name, QHeaderView::Interactive);
        header->resizeSection(name, std::clamp(contents + 8, 200, 420));
    }
    const struct
    {
        QString title;
        int width;
    } fixed[] = {{vars->keyColumnTitle(), 88}, {vars->typeTitle, 72}, {vars->initValueTitle, 70}};
    for (const auto &f : fixed) {
        const int column = findHeaderColumn(vars, f.title);
        if (column >= 0) {
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, f.width);
        }
    }
    const int description = findHeaderColumn(vars, vars->descriptionTitle);
    // The description takes the space left over, which is why stretching of the last section is
    // turned off above.
    if (description >= 0)
        header->setSectionResizeMode(description, QHeaderView::Stretch);
}

// ---- filters and matches --------------------------------------------------

void UserVarInitValuePickDialog::onTypeFilterChanged(int)
{
    // Refilling the list changes the current index several times; rebuildTypeFilterCombo() applies
    // the filter itself at the end.
    if (m_typeComboUpdating)
        return;
    m_filterProxy->setTypeFilter(m_typeCombo->currentData().toString());
    // Rows that the filter lets back in appear collapsed, so groups are expanded again before the
    // matches are shown.
    expandGroups();
    fitColumnWidths();
    refreshMatches();
}

void UserVarInitValuePickDialog::onFuzzyTextChanged(const QString &text)
{
    // Trimmed, so that a search text of nothing but spaces counts as no filter.
    m_filterProxy->setFilterText(text.trimmed());
    expandGroups();
    fitColumnWidths();
    refreshMatches();
}

void UserVarInitValuePickDialog::onCaseSensitiveToggled(bool on)
{
    m_filterProxy->setCaseSensitive(on);
    refreshMatches();
}

void UserVarInitValuePickDialog::refreshMatches()
{
    m_matches.clear();
    m_currentMatch = -1;
    if (!m_filterProxy->filterText().isEmpty()) {
        // Goes depth first with a parent before its children, so stepping through the matches
        // follows the rows from top to bottom. Rows kept only because a member matches are passed
        // over but still searched below.
        std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
            for (int row = 0; row < m_filterProxy->rowCount(parent); ++row) {
                const QModelIndex index = m_filterProxy->index(row, 0, parent);
                if (m_filterProxy->rowMatchesDirectly(index))
                    m_matches << index;
                collect(index);
            }
        };
        collect(QModelIndex());
    }
    if (m_matches.isEmpty()) {
        m_matchLabel->setText(tr("%1 of %2").arg(0).arg(0));
        return;
    }
    m_currentMatch = 0;
    goToMatch(0);
}

void UserVarInitValuePickDialog::goToMatch(int n)
{
    if (m_matches.isEmpty()) {
        m_matchLabel->setText(tr("%1 of %2").arg(0).arg(0));
        return;
    }
    // Wraps at both ends. With 5 matches, Next on the last one passes 5, which becomes 0 and shows
    // "1 of 5"; Previous on the first passes -1, which becomes 4 and shows "5 of 5".
    if (n < 0)
        n = m_matches.size() - 1;
    else if (n >= m_matches.size())
        n = 0;
    m_currentMatch = n;
    m_tree->setCurrentIndex(m_matches.at(n));
    m_tree->scrollTo(m_matches.at(n), QAbstractItemView::PositionAtCenter);
    m_matchLabel->setText(tr("%1 of %2").arg(n + 1).arg(m_matches.size()));
}

void UserVarInitValuePickDialog::onFindNextClicked()
{
    if (!m_matches.isEmpty())
        goToMatch(m_currentMatch + 1);
}

void UserVarInitValuePickDialog::onFindPrevClicked()
{
    if (!m_matches.isEmpty())
        goToMatch(m_currentMatch - 1);
}

bool UserVarInitValuePickDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter goes to the next match and Shift+Enter to the previous one. The event is consumed
        // because the dialog would otherwise press its default button, Set, and write values
        // during a search.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                onFindPrevClicked();
            else
                onFindNextClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- checks ---------------------------------------------------------------

QList<QModelIndex> UserVarInitValuePickDialog::visibleCheckableIndexes() const
{
    QList<QModelIndex> out;
    // Walks the filter proxy, so rows hidden by a filter are left out while rows in collapsed
    // groups are included. The results are indexes of the filter proxy and need two mappings to
    // reach the variable model.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_filterProxy->rowCount(parent); ++row) {
            const QModelIndex index = m_filterProxy->index(row, 0, parent);
            if (m_filterProxy->flags(index) & Qt::ItemIsUserCheckable)
                out << index;
            walk(index);
        }
    };
    walk(QModelIndex());
    return out;
}

void UserVarInitValuePickDialog::onSelectAllClicked()
{
    QList<QModelIndex> set;
    for (const QModelIndex &index : visibleCheckableIndexes())
        set << m_checkProxy->mapToSource(m_filterProxy->mapToSource(index));
    // setCheckedSourceIndexes() replaces everything, so checks on rows the filter hides must be
    // added back. With a and b visible and c checked but hidden, the result is a, b and c.
    for (const QModelIndex &checked : m_checkProxy->checkedSourceIndexes()) {
        if (!set.contains(checked))
            set << checked;
    }
    m_checkProxy->setCheckedSourceIndexes(set);
}

void UserVarInitValuePickDialog::onInvertSelectClicked()
{
    // Inverts the visible rows alone; checks hidden by the filter stay as they are. setData()
    // passes down through the filter proxy to the check proxy, which stores the state.
    for (const QModelIndex &index : visibleCheckableIndexes()) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_filterProxy->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
}

void UserVarInitValuePickDialog::updateSelectionSummary()
{
    QStringList paths;
    // True only while a variable model lies directly under the check proxy. Without a tab loaded,
    // the summary falls back to 0 and an empty text.
    if (varModelOf(m_checkProxy) == m_checkProxy->sourceModel() && m_checkProxy->sourceModel()) {
        for (const QModelIndex &index : m_checkProxy->checkedSourceIndexes()) {
            const QString path = varPathAt(m_checkProxy->sourceModel(), index);
            // Works on a copy because replace() changes the string in place: "Motor.cfg[2].speed"
            // is shown as "Motor->cfg[2]->speed".
            if (!path.isEmpty())
                paths << QString(path).replace(QLatin1Char('.'), QStringLiteral("->"));
        }
    }
    m_selectionText = paths.join(QStringLiteral("; "));
    m_selectedLabel->setText(tr("Selected (%1):").arg(paths.size()));
    m_selectedEdit->setToolTip(m_selectionText);
    elideSelectionText();
}

void UserVarInitValuePickDialog::elideSelectionText()
{
    const int width = m_selectedEdit->contentsRect().width();
    // A field of 8 pixels or less has no room to shorten into, so it gets the full text.
    // m_selectionText keeps the whole string, from which resizeEvent() shortens again at the new
    // width.
    m_selectedEdit->setText(width <= 8 ? m_selectionText
                                       : QFontMetrics(m_selectedEdit->font()).elidedText(m_selectionText, Qt::ElideRight, width));
}

void UserVarInitValuePickDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    elideSelectionText();
}

void UserVarInitValuePickDialog::rememberTabChecks()
{
    const QAbstractItemModel *source = m_checkProxy->sourceModel();
    // With no tab loaded there is nothing to save, and going on would drop entries of m_working
    // for nothing.
    if (m_tabName.isEmpty() || !qobject_cast<const UserVarTreeModel *>(source))
        return;
    InitVarCheckList list;
    // Keeps the entries of the other tabs and rebuilds this tab's from the check proxy, so a
    // variable unchecked since the last call disappears from the list.
    for (const InitVarCheckEntry &entry : qAsConst(m_working)) {
        if (entry.tab.compare(m_tabName, Qt::CaseInsensitive) != 0)
            list << entry;
    }
    for (const QModelIndex &index : m_checkProxy->checkedSourceIndexes()) {
        const QString path = varPathAt(source, index);
        if (!path.isEmpty())
            list << InitVarCheckEntry{m_tabName, path, varTypeTextAt(source, index)};
    }
    m_working = list;
}

void UserVarInitValuePickDialog::restoreTabChecks()
{
    const QAbstractItemModel *source = m_checkProxy->sourceModel();
    if (m_tabName.isEmpty() || !qobject_cast<const UserVarTreeModel *>(source))
        return;
    // Maps path to type for this tab; if a path occurs twice, the later entry wins.
    QHash<QString, QString> wanted;
    for (const InitVarCheckEntry &entry : qAsConst(m_working)) {
        if (entry.tab.compare(m_tabName, Qt::CaseInsensitive) == 0)
            wanted.insert(entry.path, entry.type);
    }
    if (wanted.isEmpty()) {
        m_checkProxy->clearChecks();
        return;
    }
    QList<QModelIndex> set;
    // Looks through every checkable row of the tab, not just those the filters show, so hidden
    // variables get their checks back too.
    for (const QModelIndex &index : m_checkProxy->checkableSourceIndexes()) {
        const auto it = wanted.constFind(varPathAt(source, index));
        if (it == wanted.cend())
            continue;
        // A variable whose type has changed since it was saved is not checked again: one stored as
        // INT that is now REAL is left out. An entry without a type accepts either.
        if (it->isEmpty() || it->compare(varTypeTextAt(source, index), Qt::CaseInsensitive) == 0)
            set << index;
    }
    m_checkProxy->setCheckedSourceIndexes(set);
}

// ---- Set, Reset, Close ----------------------------------------------------

void UserVarInitValuePickDialog::onApplyClicked()
{
    const QString title = windowTitle();
    const QString value = m_valueEdit->text().trimmed();
    if (value.isEmpty()) {
        message(ModernMessageBox::Warning, title, tr("Value to write is empty."));
        m_valueEdit->setFocus();
        return;
    }
    UserVarTreeView *view = currentView();
    auto *model = view ? qobject_cast<UserVarTreeModel *>(view->model()) : nullptr;
    if (!model) {
        message(ModernMessageBox::Warning, title, tr("User variable model is not available."));
        return;
    }
    if (view->isLocked()) {
        message(ModernMessageBox::Warning, title, tr("This variable tab is locked and cannot be modified."));
        return;
    }
    // Includes checked rows that a filter hides at the moment; they are written like the visible
    // ones.
    const QList<QModelIndex> checked = m_checkProxy->checkedSourceIndexes();
    if (checked.isEmpty()) {
        message(ModernMessageBox::Information, title, tr("Please check at least one variable."));
        return;
    }
    // Looked up by title before anything is written, so a table without this column stops here
    // with its values unchanged.
    const int initColumn = findHeaderColumn(model, model->initValueTitle);
    if (initColumn < 0) {
        message(ModernMessageBox::Warning, title, tr("Init Value column not found."));
        return;
    }
    QVector<QModelIndex> targets;
    QStringList failures;
    // Every target is validated before the first write, so one unsuitable variable blocks the
    // whole Set and no part of it is applied. Failures are gathered over the full list to be shown
    // in a single message.
    for (const QModelIndex &index : checked) {
        if (!index.isValid() || index.model() != model)
            continue;
        // The type is read again because it can differ from the one the row had when it was
        // checked.
        const PLC_DataType type = varTypeAt(model, index.sibling(index.row(), 0));
        if (!isNumericInitType(type.kind()))
            continue;
        // Added before validation, so an empty list afterwards means that nothing numeric was
        // checked, not that the value was refused.
        targets << index.sibling(index.row(), initColumn);
        QString explanation;
        if (!type.validateValueText(value, &explanation)) {
            const QString path = varPathAt(model, index);
            failures << QStringLiteral("%1 (%2): %3")
                            .arg(path.isEmpty() ? QStringLiteral("(unknown)") : path,
                                 type.toText().isEmpty() ? QStringLiteral("?") : type.toText(),
                                 explanation.isEmpty() ? tr("Invalid value") : explanation);
        }
    }
    if (targets.isEmpty()) {
        message(ModernMessageBox::Information, title, tr("No valid numeric variable is checked."));
        return;
    }
    if (!failures.isEmpty()) {
        // Both texts go into one arg() call, which fills the places in a single pass; a "%2" typed
        // as the value is then shown as typed.
        message(ModernMessageBox::Warning, title,
                tr("Value \"%1\" is invalid for the following variables:\n\n%2").arg(value, failures.join(QLatin1Char('\n'))));
        m_valueEdit->setFocus();
        return;
    }
    auto *command = new ModifyVarTreeSingleItemCmd(model, targets);
    command->setText(kSetText);
    // Must run before the cells are written and captureNewValues() after, or the command would
    // hold the same values for undo and redo.
    command->captureOldValues();
    {
        // The group pushed at Close is the undo step; single edits record none.
        const bool replaying = model->undoRedoRunning;
        model->undoRedoRunning = true;
        for (const QModelIndex &cell : qAsConst(targets))
            model->setData(cell, value, Qt::EditRole);
        // Puts back the earlier flag instead of false, in case it was already set on entry.
        model->undoRedoRunning = replaying;
    }
    command->captureNewValues();
    // The dialog holds the command until done() hands it to the group or revertPendingSets()
    // undoes and deletes it.
    m_pending << command;
    // The first Set decides the stack; the single group pushed there also holds later Sets made on
    // other tabs.
    if (!m_undoStack)
        m_undoStack = model->undoStack;
    m_value = value;
    // Reads the current tab's checks into m_working first, so that m_result includes them along
    // with those of the other tabs.
    rememberTabChecks();
    m_result = m_working;
    m_valueLabel->setText(tr("Value to write (set %1):").arg(targets.size()));
    updateSelectionSummary();
}

void UserVarInitValuePickDialog::revertPendingSets()
{
    // Goes from newest to oldest, since each command captured what the one before had left. If a
    // cell went from 0 to 5 and then to 7, undoing gives 5 and then 0; the other way round it
    // would end at 5.
    for (int i = m_pending.size() - 1; i >= 0; --i) {
        m_pending.at(i)->undo();
        delete m_pending.at(i);
    }
    m_pending.clear();
    m_undoStack = nullptr;
}

void UserVarInitValuePickDialog::onResetClicked()
{
    revertPendingSets();
    m_value = m_openingValue;
    m_valueEdit->setText(m_openingValue);
    m_valueLabel->setText(tr("Value to write:"));
    // Brings back the opening checks for all tabs, but just the tab on show is updated at once;
    // the others pick theirs up from m_working when they are chosen.
    m_working = m_opening;
    restoreTabChecks();
    updateSelectionSummary();
}

void UserVarInitValuePickDialog::done(int result)
{
    // accept() and reject() both end here, so the Sets are committed whatever the result code.
    if (!m_pending.isEmpty() && m_undoStack) {
        auto *group = new GroupCmds(m_pending);
        group->setText(kSetText);
        // The group now holds these commands. Emptying the list keeps the destructor from undoing
        // and deleting them.
        m_pending.clear();
        // push() also calls redo() on the group, although Set has already put the values in the
        // cells.
        m_undoStack->push(group);
    } else {
        // Usually nothing is pending here. If there are commands but no stack to take them, they
        // are deleted without being undone, so the written values stay.
        qDeleteAll(m_pending);
        m_pending.clear();
    }
    m_undoStack = nullptr;
    QDialog::done(result);
}
