/*
 * Shows build messages in a tree, one top-level row per PLC with its messages below, and lets the
 * user filter, copy and open them. Each message row keeps the path and text as they arrived under
 * Qt::UserRole, beside the trimmed and translated forms on display; severity is always worked out
 * from the stored text. The filter buttons carry the counters and decide which rows are hidden.
 * Column widths are managed here too: the first layout follows shortly after the first show, and
 * later resizes then shift width between the columns, with m_resizing holding off the handlers
 * meanwhile.
 */
#include "buildMainwnd.h"

#include "WidgetHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QKeyEvent>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// The values serve as column and header section numbers. ColumnCount has to stay last, since it
// sets the number of columns.
enum Column { PlcColumn, RouteColumn, InfoColumn, TimeColumn, ColumnCount };

constexpr int kToolTipLine = 120;
constexpr int kMinInfoWidth = 120;
constexpr int kRouteWidth = 400;
constexpr int kMinRouteWidth = 120;
constexpr int kMinTimeWidth = 40;
constexpr int kResizeSlack = 2;
constexpr int kFirstShowDelayMs = 100;

const char *const kTreeStyle =
    "QTreeView::item{height: 24px;}QHeaderView::section {background-color: rgb(80, 80, 80);border-right: "
    "none;border-left: none;color: rgb(255, 255, 255);}QTreeWidget::item{border-right: 1px solid "
    "black;border-bottom: 1px solid black;}QTreeWidget::item:selected{color: black;background-color:#E0E0E0; "
    "/* 可选：为选中项设置背景色 */border-right: 1px solid black;border-bottom: 1px solid black;}";
const char *const kFilterButtonStyle = "QPushButton:checked { background-color: rgb(255, 237, 200); }";

// The route column gives way to the messages on a narrow output: at most a quarter of the width.
int routeWidthFor(int headerWidth)
{
    // A header of 1000 pixels gives 250, one of 300 gives the lower limit 120, and one of 2000 the
    // upper limit 400.
    return qBound(kMinRouteWidth, headerWidth / 4, kRouteWidth);
}

QString iconPath(const char *name)
{
    return QStringLiteral(":/ambrel/images/icon16X16/%1").arg(QLatin1String(name));
}

// A message as the build wrote it: its kind is told by its English lead word, which the build and the
// simulation match on.
QString writtenText(const QTreeWidgetItem *item)
{
    return item->data(InfoColumn, Qt::UserRole).toString();
}

// The message as the window shows it: the lead word in the user's language.
QString shownText(const QString &written)
{
    // The macro only marks the words for translation; the lookup happens on each call, so it
    // follows the translator installed at that time.
    static const char *const leads[] = {QT_TRANSLATE_NOOP("buildMainwnd", "Info:"),
                                        QT_TRANSLATE_NOOP("buildMainwnd", "Warning:"),
                                        QT_TRANSLATE_NOOP("buildMainwnd", "Error:")};
    // The match is exact in case and position. "Error: x" gets its lead translated and keeps " x",
    // while "error: x" is shown as written, although buildMessageSeverity() still counts it as an
    // error.
    for (const char *lead : leads)
        if (written.startsWith(QLatin1String(lead)))
            return QCoreApplication::translate("buildMainwnd", lead) + written.mid(int(qstrlen(lead)));
    return written;
}

} // namespace

// Classifies a message by its first word. Leading blanks are skipped and English words match in
// any case, so "  WARN: x" is a warning, whereas "2 errors" has no severity because the word does
// not come first.
BuildMessageSeverity buildMessageSeverity(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return BuildMessageSeverity::None;
    const QString lower = trimmed.toLower();
    if (lower.startsWith(QLatin1String("error")) || trimmed.startsWith(QStringLiteral("错误")))
        return BuildMessageSeverity::Error;
    if (lower.startsWith(QLatin1String("warning")) || lower.startsWith(QLatin1String("warn"))
        || trimmed.startsWith(QStringLiteral("警告")))
        return BuildMessageSeverity::Warning;
    if (lower.startsWith(QLatin1String("info")) || trimmed.startsWith(QStringLiteral("信息")))
        return BuildMessageSeverity::Information;
    return BuildMessageSeverity::None;
}

QString wrapToolTipText(const QString &text)
{
    if (text.isEmpty())
        return text;
    QStringList pieces;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // An empty line would yield no piece in the loop below and vanish from the tool tip, so it
        // is added here.
        if (line.isEmpty()) {
            pieces.append(line);
            continue;
        }
        // Cuts by length, not at word limits: a line of 250 characters becomes pieces of 120, 120
        // and 10.
        for (int at = 0; at < line.size(); at += kToolTipLine)
            pieces.append(line.mid(at, kToolTipLine));
    }
    return pieces.join(QLatin1Char('\n'));
}

buildMainwnd::buildMainwnd(QWidget *parent)
    : QMainWindow(parent)
{
    // The button icons below come from the resources, so these have to be registered first.
    ensureAppResources();
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    QGridLayout *grid = flushGridLayout(central);
    m_tree = new QTreeWidget(central);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    grid->addWidget(m_tree, 0, 0);
    setCentralWidget(central);

    m_tree->setColumnCount(ColumnCount);
    m_tree->setHeaderLabels({tr("PLC"), tr("Route"), tr("Info"), tr("Time")});
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setStyleSheet(QString::fromUtf8(kTreeStyle));
    QHeaderView *header = m_tree->header();
    // The code shares out the spare width itself; a stretched last section would interfere with
    // that.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // These widths hold until initColumnLayout() runs after the first show.
    header->resizeSection(PlcColumn, 100);
    header->resizeSection(RouteColumn, 400);
    header->resizeSection(TimeColumn, 200);

    auto *toolBar = new QToolBar(this);
    toolBar->setWindowTitle(QString());
    toolBar->setMinimumHeight(20);
    toolBar->setFloatable(false);
    toolBar->setMovable(false);
    addToolBar(toolBar);
    m_errorButton = addFilterButton(iconPath("build_error.png"), tr("Display error message"));
    m_infoButton = addFilterButton(iconPath("build_info.png"), tr("Display  information"));
    m_warningButton = addFilterButton(iconPath("build_warning.png"), tr("Display warning information"));
    m_clearButton = new QPushButton(QIcon(iconPath("build_clean.png")), QString(), toolBar);
    m_clearButton->setFlat(true);
    m_clearButton->setToolTip(tr("Clear all information"));
    for (QPushButton *button : {m_errorButton, m_infoButton, m_warningButton, m_clearButton})
        toolBar->addWidget(button);
    // The expanding spacer takes the free width and keeps the buttons together at the left.
    auto *spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);

    connect(m_clearButton, &QPushButton::clicked, this, &buildMainwnd::onClear);
    // The buttons were checked before this connection, so building them runs no filter pass.
    for (QPushButton *button : {m_errorButton, m_infoButton, m_warningButton})
        connect(button, &QPushButton::toggled, this, &buildMainwnd::applySeverityFilter);
    // The slot carries an auto-connect name but is connected by hand; calling connectSlotsByName()
    // as well would run it twice per double click.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &buildMainwnd::on_treeWidget_itemDoubleClicked);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &buildMainwnd::onTreeWidgetContextMenu);
    // Fires for resizes by the user and by code alike; onSectionResized() tells them apart through
    // m_resizing.
    connect(header, &QHeaderView::sectionResized, this, [this](int logicalIndex) { onSectionResized(logicalIndex); });
    // The copy key is taken before shortcuts are matched: the main window's
    // Copy action holds the same key, and two matching shortcuts both stay silent.
    m_tree->installEventFilter(this);

    setButtonTexts(tr("Waring: %1"), tr("Info: %1"));
}

QPushButton *buildMainwnd::addFilterButton(const QString &icon, const QString &toolTip)
{
    auto *button = new QPushButton(QIcon(icon), QString(), this);
    button->setFlat(true);
    button->setCheckable(true);
    // Starts checked, so every severity is visible at first.
    button->setChecked(true);
    button->setToolTip(toolTip);
    button->setStyleSheet(QLatin1String(kFilterButtonStyle));
    return button;
}

// Writes the current counters into the captions. Both formats need a %1 for the number, and the
// counters have to be updated before the call.
void buildMainwnd::setButtonTexts(const QString &warningFormat, const QString &infoFormat)
{
    m_errorButton->setText(tr("Error: %1").arg(m_errors));
    m_warningButton->setText(warningFormat.arg(m_warnings));
    m_infoButton->setText(infoFormat.arg(m_informations));
}

QPushButton *buildMainwnd::filterButtonFor(BuildMessageSeverity severity) const
{
    switch (severity) {
    case BuildMessageSeverity::Error: return m_errorButton;
    case BuildMessageSeverity::Warning: return m_warningButton;
    case BuildMessageSeverity::Information: return m_infoButton;
    case BuildMessageSeverity::None: break;
    }
    // Null means that no filter applies; callers then leave the row's visibility as it is.
    return nullptr;
}

// Files a message under its PLC, creating that row when needed, and updates the counter of its
// severity. Messages are added even when their filter is off; they are counted but stay hidden
// until the button is checked again.
void buildMainwnd::addBuildMessage(const QString &plcName, const QString &path, const QString &text)
{
    QTreeWidgetItem *plcItem = nullptr;
    // The PLC name has to match exactly; the loop ends at the first hit.
    for (int i = 0; i < m_tree->topLevelItemCount() && !plcItem; ++i) {
        if (m_tree->topLevelItem(i)->text(PlcColumn) == plcName)
            plcItem = m_tree->topLevelItem(i);
    }
    if (!plcItem) {
        plcItem = new QTreeWidgetItem(m_tree, {plcName});
        plcItem->setExpanded(true);
    }
    auto *item = new QTreeWidgetItem(plcItem);
    item->setText(RouteColumn, path.trimmed());
    // The path is kept untrimmed for showPathFarme(), since the displayed text has lost its outer
    // blanks.
    item->setData(RouteColumn, Qt::UserRole, path);
    // The untranslated text is what the filter and the error search classify later; the translated
    // one could lose its known lead word.
    item->setData(InfoColumn, Qt::UserRole, text);
    item->setText(InfoColumn, shownText(text));
    // Reads back the text set just above, so the tool tip shows the same translated wording.
    item->setToolTip(InfoColumn, wrapToolTipText(item->text(InfoColumn)));
    item->setText(TimeColumn, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));

    const BuildMessageSeverity severity = buildMessageSeverity(text);
    // Indexed by severity, so the order has to match the values of BuildMessageSeverity. The null
    // entry belongs to None, which has no filter button and never gets to the lookup.
    static const char *const icons[] = {nullptr, "build_error.png", "build_warning.png", "build_info.png"};
    if (severity == BuildMessageSeverity::Error)
        ++m_errors;
    else if (severity == BuildMessageSeverity::Warning)
        ++m_warnings;
    else if (severity == BuildMessageSeverity::Information)
        ++m_informations;
    if (QPushButton *filter = filterButtonFor(severity)) {
        item->setIcon(PlcColumn, QIcon(iconPath(icons[int(severity)])));
        item->setHidden(!filter->isChecked());
    }
    item->setExpanded(true);
    setButtonTexts(tr("Warning: %1"), tr("Info %1"));
    // Each new message opens all PLC rows again, including those the user has collapsed.
    m_tree->expandAll();
    m_tree->viewport()->update();
}

// Runs on each toggle of a filter button and sets the hidden state of all classified messages
// anew. Rows without a severity stay visible.
void buildMainwnd::applySeverityFilter()
{
    QList<QTreeWidgetItem *> leaves;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        collectLeafItems(m_tree->topLevelItem(i), leaves);
    for (QTreeWidgetItem *item : qAsConst(leaves)) {
        if (QPushButton *filter = filterButtonFor(buildMessageSeverity(writtenText(item))))
            item->setHidden(!filter->isChecked());
    }
}

void buildMainwnd::revealFirstError()
{
    QList<QTreeWidgetItem *> leaves;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        collectLeafItems(m_tree->topLevelItem(i), leaves);
    // Leaves come in tree order, so "first" means the topmost visible error, not the earliest: an
    // error of the first PLC wins over an older one of the second.
    for (QTreeWidgetItem *item : qAsConst(leaves)) {
        if (!item->isHidden() && buildMessageSeverity(writtenText(item)) == BuildMessageSeverity::Error) {
            m_tree->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

// Empties the tree and sets the counters to zero together, since the captions must agree with the
// rows. The filter buttons keep their state and apply to the next messages.
void buildMainwnd::onClear()
{
    m_tree->clear();
    m_errors = 0;
    m_warnings = 0;
    m_informations = 0;
    setButtonTexts(tr("Waring: %1"), tr("Info: %1"));
}

// Copies the selected rows as displayed, one line each, with a tab between route and message. If
// only one of the two is filled, it stands alone without a tab.
void buildMainwnd::copySelectedBuildInfo()
{
    QStringList lines;
    for (const QTreeWidgetItem *item : m_tree->selectedItems()) {
        const QString route = item->text(RouteColumn).trimmed();
        const QString info = item->text(InfoColumn).trimmed();
        if (!route.isEmpty() && !info.isEmpty())
            lines.append(route + QLatin1Char('\t') + info);
        else if (!route.isEmpty() || !info.isEmpty())
            lines.append(route.isEmpty() ? info : route);
    }
    // PLC rows have neither route nor message, so selecting only those leaves the clipboard as it
    // was.
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// Prepares the menu without showing it; the result is null when no row lies under the position.
QMenu *buildMainwnd::createContextMenu(const QPoint &position)
{
    QTreeWidgetItem *item = m_tree->itemAt(position);
    if (!item)
        return nullptr;
    // A click on a selected row keeps the whole selection, so several rows can be copied; a click
    // elsewhere selects that row alone.
    if (!item->isSelected()) {
        m_tree->clearSelection();
        item->setSelected(true);
        m_tree->setCurrentItem(item);
    }
    auto *menu = new QMenu(this);
    // This is the name fillMenuIcons() looks for.
    menu->setObjectName(QStringLiteral("blackmenu"));
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(tr("Copy Info")), &QAction::triggered, this, &buildMainwnd::copySelectedBuildInfo);
    return menu;
}

void buildMainwnd::onTreeWidgetContextMenu(const QPoint &position)
{
    // The position is relative to the viewport, as itemAt() expects, and so has to be mapped from
    // there, not from the tree with its header.
    if (QMenu *menu = createContextMenu(position))
        menu->popup(m_tree->viewport()->mapToGlobal(position));
}

void buildMainwnd::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    m_tree->clearSelection();
    m_tree->setCurrentItem(item);
    // Passes on the path and message as they arrived. A PLC row stores neither, so receivers get
    // two empty strings for it.
    emit showPathFarme(item->data(RouteColumn, Qt::UserRole).toString(), writtenText(item));
}

bool buildMainwnd::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, because only these key events are QKeyEvent objects.
    if (watched == m_tree && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        // Accepting the ShortcutOverride makes Qt deliver the key as a normal KeyPress, which does
        // the copying. Acting on that second event alone copies once per key stroke.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            copySelectedBuildInfo();
        // Stops the event here, so the tree's own copy handling cannot replace the clipboard text.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void buildMainwnd::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    // The delay lets the window reach its real size before the widths are computed. With this
    // object as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(kFirstShowDelayMs, this, [this] { initColumnLayout(); });
}

void buildMainwnd::initColumnLayout()
{
    QHeaderView *header = m_tree->header();
    if (header->count() != ColumnCount || header->width() <= 0)
        return;
    // resizeSection() emits sectionResized at once; without the flag each step here could set off
    // another adjustment.
    m_resizing = true;
    header->resizeSection(RouteColumn, routeWidthFor(header->width()));
    header->resizeSection(TimeColumn, timeColumnWidth());
    // Messages get what the other columns leave, so this has to come last: 1000 pixels less 100
    // for PLC, 250 for route and 80 for time leave 570.
    header->resizeSection(InfoColumn, qMax(kMinInfoWidth, header->width() - header->sectionSize(PlcColumn)
                                                             - header->sectionSize(RouteColumn)
                                                             - header->sectionSize(TimeColumn)));
    m_resizing = false;
    // Only from here on do fitInfoColumn() and onSectionResized() act, so the constructor's
    // provisional widths trigger nothing.
    m_layoutInitialised = true;
}

int buildMainwnd::timeColumnWidth() const
{
    // The width of a time text in the tree's font plus 24 pixels of room.
    return m_tree->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 24;
}

void buildMainwnd::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitInfoColumn();
}

// Adapts the columns to a new window width, with the message column taking up the difference.
void buildMainwnd::fitInfoColumn()
{
    QHeaderView *header = m_tree->header();
    if (!m_layoutInitialised || m_resizing || header->count() != ColumnCount || header->width() <= 0)
        return;
    m_resizing = true;
    const int route = routeWidthFor(header->width());
    // The route column is only ever narrowed here, so a smaller width chosen by the user survives.
    // It has to be settled before the message width is computed from it.
    if (header->sectionSize(RouteColumn) > route)
        header->resizeSection(RouteColumn, route);
    const int wanted = qMax(kMinInfoWidth, header->width() - header->sectionSize(PlcColumn)
                                               - header->sectionSize(RouteColumn) - header->sectionSize(TimeColumn));
    // A difference below two pixels is ignored, which avoids needless resizing.
    if (qAbs(wanted - header->sectionSize(InfoColumn)) >= kResizeSlack)
        header->resizeSection(InfoColumn, wanted);
    m_resizing = false;
}

// When the user drags the border of another column, the time column absorbs the change. Dragging
// the time column itself is left alone, as correcting it would undo the drag.
void buildMainwnd::onSectionResized(int logicalIndex)
{
    QHeaderView *header = m_tree->header();
    if (!m_layoutInitialised || m_resizing || logicalIndex == TimeColumn || header->count() != ColumnCount
        || header->width() <= 0)
        return;
    // With 1000 pixels, PLC at 100, route at 250 and messages dragged to 600, 50 remain for the
    // time. At 700 the rest is negative and the lower limit applies, so the columns then exceed
    // the header's width.
    const int wanted = qMax(qMax(kMinTimeWidth, header->minimumSectionSize()),
                            header->width() - header->sectionSize(PlcColumn) - header->sectionSize(RouteColumn)
                                - header->sectionSize(InfoColumn));
    if (qAbs(wanted - header->sectionSize(TimeColumn)) < kResizeSlack)
        return;
    m_resizing = true;
    header->resizeSection(TimeColumn, wanted);
    m_resizing = false;
}
