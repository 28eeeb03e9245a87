/*
 * Keeps chat ids, titles, panes, stacked pages and list items as parallel sequences, in which one
 * row number means the same chat. A reload empties them, reads the sessions folder on a worker,
 * then fills the rows with placeholder pages that become real panes when a row is first shown or
 * asked for. Selection changes made by the code run with the list's signals blocked, so that code
 * also switches the page itself. Disk sizes are counted on a worker too, and both results return
 * through future watchers to the widget's thread.
 */
#include "ChartSessionChat.h"

#include "ChartAccountArea.h"

#include "ChartDroppedImages.h"
#include "ChartSessionPane.h"
#include "HistorySessionDelegate.h"

#include <agent/backup/SessionSnapshot.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/session/ProjectChatIdentity.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ToolContext.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <project/ProjectMag.h>

#include <QResizeEvent>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <utility>

namespace {

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Holds a row's place in the stack until ensurePane() swaps in the real pane, so that stack index
// and row number stay equal. It needs no parent here because the stack takes ownership when the
// page is added.
QWidget *placeholderPage()
{
    auto *page = new QWidget;
    page->setMinimumSize(0, 0);
    return page;
}

const char kListStyle[] =
    "QListWidget { background: #ffffff; border: 1px solid #e0e0e0; border-radius: 8px; font-size: 13px; outline: 0; }"
    "QListWidget::item { padding: 0px; margin: 0px; border: none; border-radius: 6px; }"
    "QListWidget::item:selected, QListWidget::item:selected:active { background: #f0f0f0; color: #222; }"
    "QListWidget::item:hover { background: #f5f5f5; }"
    "QScrollBar:vertical { width: 8px; background: #f0f0f0; margin: 2px; border: none; }"
    "QScrollBar::handle:vertical { background: #c0c0c0; border-radius: 4px; min-height: 24px; }"
    "QScrollBar::handle:vertical:hover { background: #a8a8a8; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

} // namespace

ChartSessionChat::ChartSessionChat(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartSessionRoot"));
    setStyleSheet(QStringLiteral("#ChartSessionRoot { background: #f5f5f5; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    // The saved login is restored before userContextChanged is connected below, so this step
    // causes no reload of its own; the single reload at the end of the constructor already sees
    // the restored user.
    m_registry = new ChartUserRegistry(this);
    m_registry->applyUserPaths();
    m_registry->restoreSavedLogin();
    m_registry->reloadAiSettings();

    auto *left = new QWidget(this);
    left->setMinimumWidth(168);
    left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    auto *newButton = new QPushButton(tr("+ New chat"), left);
    newButton->setObjectName(QStringLiteral("ChartSessionNewChatButton"));
    newButton->setCursor(Qt::PointingHandCursor);
    newButton->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 10px; border: 1px solid #d0d0d0; "
                                            "border-radius: 8px; background: #fff; }QPushButton:hover { "
                                            "background: #f0f0f0; }"));
    leftLayout->addWidget(newButton);
    m_accountArea = new ChartAccountArea(m_registry, this);
    // Inserted at index 0, so the account area sits above the button although it is created after
    // it.
    leftLayout->insertWidget(0, m_accountArea);
    m_list = new QListWidget(left);
    m_list->setObjectName(QStringLiteral("ChartSessionHistoryList"));
    m_list->setSpacing(2);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_list->setItemDelegate(new HistorySessionDelegate(m_list));
    m_list->setMouseTracking(true);
    // Without tracking, move events arrive only while a button is held, and eventFilter() could
    // not change the cursor when the pointer merely hovers over a row's close box.
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    m_list->setStyleSheet(QLatin1String(kListStyle));
    leftLayout->addWidget(m_list, 1);
    m_storageNote = new QLabel(left);
    m_storageNote->setObjectName(QStringLiteral("ChartSessionStorageNote"));
    m_storageNote->setWordWrap(true);
    m_storageNote->setTextFormat(Qt::PlainText);
    m_storageNote->setStyleSheet(QStringLiteral("color: #666; font-size: 11px; padding: 2px 4px;"));
    leftLayout->addWidget(m_storageNote);

    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("ChartSessionRightPane"));
    right->setStyleSheet(QStringLiteral("QWidget#ChartSessionRightPane { background-color: #ffffff; border: 1px "
                                        "solid #e0e0e0; border-radius: 8px;}"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 4, 0, 4);
    rightLayout->setSpacing(0);
    m_stack = new QStackedWidget(right);
    m_stack->setObjectName(QStringLiteral("ChartSessionPaneStack"));
    rightLayout->addWidget(m_stack, 1);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setHandleWidth(2);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: #e0e0e0; }QSplitter::handle:hover { "
                                             "background: #d0d0d0; }"));
    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);

    // The splitter has no laid-out width yet in the constructor, so the split waits for the event
    // loop. With a width of 1000 and a handle of 2, the columns get 168 and 830; a splitter of 170
    // or less keeps its own sizes.
    QTimer::singleShot(0, this, [this] {
        const int handle = m_splitter->handleWidth();
        if (m_splitter->width() > handle + 168)
            m_splitter->setSizes({168, m_splitter->width() - handle - 168});
    });
    connect(m_list, &QListWidget::currentRowChanged, this, &ChartSessionChat::switchToSession);
    connect(newButton, &QPushButton::clicked, this, &ChartSessionChat::newChat);
    connect(m_registry, &ChartUserRegistry::userContextChanged, this, &ChartSessionChat::reloadSessions);
    connect(&m_storageCount, &QFutureWatcher<QHash<QString, qint64>>::finished, this,
            &ChartSessionChat::tellSessionStorage);
    connect(&m_listing, &QFutureWatcher<ChartSessionListing>::finished, this, &ChartSessionChat::showListedSessions);

    // Comes last because it clears the list and the stack, which must exist, and relies on the
    // listing watcher being connected.
    reloadSessions();
}

// Panes are shut down while this object is still whole; the base class deletes them afterwards as
// child widgets. Rows that only have a placeholder hold null here.
ChartSessionChat::~ChartSessionChat()
{
    for (ChartSessionPane *pane : qAsConst(m_panes)) {
        if (pane)
            pane->shutdown();
    }
}

// All panes are shut down before the first is deleted. Deletion goes through the stack, because it
// holds one page per row, either pane or placeholder, while m_panes knows only the panes. m_panes
// is emptied first, so a titleChanged arriving during the deletion finds no row and is ignored.
void ChartSessionChat::clearSessions()
{
    for (ChartSessionPane *pane : qAsConst(m_panes)) {
        if (pane)
            pane->shutdown();
    }
    m_panes.clear();
    m_ids.clear();
    m_titles.clear();
    while (m_stack->count() > 0) {
        QWidget *page = m_stack->widget(0);
        // Removing a page from a QStackedWidget does not delete it, hence the explicit delete.
        m_stack->removeWidget(page);
        delete page;
    }
    const QSignalBlocker blocker(m_list);
    m_list->clear();
}

// The rows vanish at once and come back in showListedSessions(). The worker's lambda holds copies
// of its three inputs and touches neither this widget nor the registry. Actions waiting in
// m_forCurrentPane survive the reload and run on the new list.
void ChartSessionChat::reloadSessions()
{
    clearSessions();
    m_listed = false;
    const QString folder = m_registry->ensureSessionsDir();
    const QString project = openProjectFolder();
    const ProjectChatIdentity identity = ProjectChatIdentity::resolve(project);
    // A list asked for again replaces the one being read: the watcher no longer tells of the earlier.
    m_listing.setFuture(QtConcurrent::run(
        [folder, project, identity] { return ChartSessionListing(folder, project, identity); }));
}

void ChartSessionChat::showListedSessions()
{
    ChartSessionListing listing = m_listing.result();
    // The folder may have changed between the worker's read and this call, so the copied result is
    // brought up to date here before any row is made from it.
    listing.settle();
    for (const QString &id : listing.gone())
        qWarning().noquote() << "chat list: a chat went while the list was read; it is not listed:" << id;
    // Must be taken before the loop, which fills m_ids itself. It decides below whether the
    // selection may move to row 0.
    const bool begunMeanwhile = !m_ids.isEmpty();
    for (const ChartSessionListing::Entry &entry : listing.entries()) {
        // A chat begun while the list was read may already have a file in the folder; its existing
        // row and pane stay, and no second row is made.
        if (m_ids.contains(entry.id))
            continue;
        m_ids.append(entry.id);
        m_titles.append(entry.title);
        m_panes.append(nullptr);
        // The ids, titles and panes grow before the item is added, since appendSessionItem() ends
        // in a pass that reads them by row for text and tooltip.
        appendSessionItem(entry.title);
        m_stack->addWidget(placeholderPage());
    }
    // An empty folder still yields one chat, so the waiting actions below find a pane to run on.
    if (m_ids.isEmpty())
        addSession(newUuid(), tr("New chat"));
    if (!begunMeanwhile) {
        selectQuietly(0);
        // selectQuietly() suppresses the signal that would normally switch the page, so the switch
        // is made by hand.
        switchToSession(0);
    }
    m_listed = true;
    showSessionStorage();
    // The queue is emptied before it is replayed: an action that had to wait again would be
    // appended to the fresh m_forCurrentPane and not to the vector being looped over.
    const auto waiting = std::exchange(m_forCurrentPane, {});
    for (const auto &act : waiting)
        withCurrentPane(act);
    emit sessionsListed();
}

// Runs the action now if there is any row, otherwise queues it; queued actions run in the order
// they were asked for. Since that can be long after the caller has returned, an action must
// capture its data by value.
void ChartSessionChat::withCurrentPane(const std::function<void(ChartSessionPane *)> &act)
{
    if (ChartSessionPane *pane = currentPane())
        act(pane);
    else
        m_forCurrentPane.append(act);
}

QString ChartSessionChat::openProjectFolder() const
{
    const ProjectMag *project = ToolContext::findProject(this);
    return project ? normalizeProjectFolder(project->folder) : QString();
}

// The id and title must already stand at this row; the caller puts the pane into m_panes and the
// stack.
ChartSessionPane *ChartSessionChat::createPane(int row)
{
    auto *pane = new ChartSessionPane(m_registry, m_ids.at(row), m_titles.at(row), this);
    connect(pane, &ChartSessionPane::titleChanged, this, [this, pane](const QString &title) {
        // The row is looked up at each signal because deletions shift it: a pane created at row 3
        // sits at row 2 once row 1 is deleted.
        const int at = m_panes.indexOf(pane);
        if (at < 0)
            return;
        m_titles[at] = title;
        updateSessionTitle(at, title);
    });
    connect(pane, &ChartSessionPane::turnEnded, this, &ChartSessionChat::showSessionStorage);
    // The session file is written after the step that changed it, so its size is told once it is written.
    connect(pane->session(), &AgentSession::autoSaved, this, &ChartSessionChat::showSessionStorage);
    // switchToSession() leaves the focus alone while history is loading, so it is given here,
    // unless another chat has been brought to the front meanwhile.
    connect(pane, &ChartSessionPane::historyLoadFinished, this, [this, pane] {
        if (m_stack->currentWidget() == pane)
            pane->focusComposer();
    });
    return pane;
}

// Unlike a listed chat, this one gets its pane at once. The row goes at the end and is not
// selected; newChat() does that.
int ChartSessionChat::addSession(const QString &id, const QString &title)
{
    m_ids.append(id);
    m_titles.append(title);
    const int row = m_ids.size() - 1;
    ChartSessionPane *pane = createPane(row);
    m_panes.append(pane);
    m_stack->addWidget(pane);
    appendSessionItem(pane->sessionTitle());
    return row;
}

// Harmless to call repeatedly: a row out of range, with a pane already, or with an empty id is
// left as it is. Callers must therefore still expect a null pane afterwards.
void ChartSessionChat::ensurePane(int row)
{
    if (row < 0 || row >= m_panes.size() || m_panes.at(row) || m_ids.at(row).isEmpty())
        return;
    ChartSessionPane *pane = createPane(row);
    m_panes[row] = pane;
    QWidget *placeholder = m_stack->widget(row);
    m_stack->removeWidget(placeholder);
    placeholder->deleteLater();
    // Inserting at the index the placeholder had keeps the pages behind it aligned with their
    // rows.
    m_stack->insertWidget(row, pane);
}

// Also receives -1 from currentRowChanged when the list has no current row, which the range check
// drops.
void ChartSessionChat::switchToSession(int row)
{
    if (row < 0 || row >= m_panes.size())
        return;
    ensurePane(row);
    ChartSessionPane *pane = m_panes.at(row);
    if (!pane)
        return;
    m_stack->setCurrentWidget(pane);
    // resizeEvent() lays out only the current row's pane, so one that was in the background may
    // still be arranged for an older width.
    pane->relayoutConversation();
    if (!pane->historyLoading)
        pane->focusComposer();
}

// More than a getter: it may build the pane and bring it to the front of the stack. When no row is
// current it falls back to row 0 without changing the list's selection.
ChartSessionPane *ChartSessionChat::currentPane()
{
    int row = m_list->currentRow();
    if (row < 0 && !m_panes.isEmpty())
        row = 0;
    if (row < 0 || row >= m_panes.size())
        return nullptr;
    ensurePane(row);
    if (m_stack->currentWidget() != m_panes.at(row))
        m_stack->setCurrentWidget(m_panes.at(row));
    return m_panes.at(row);
}

ChartSessionPane *ChartSessionChat::busyPane() const
{
    for (ChartSessionPane *pane : m_panes) {
        if (pane && pane->isAgentBusy())
            return pane;
    }
    return nullptr;
}

void ChartSessionChat::selectQuietly(int row)
{
    const QSignalBlocker blocker(m_list);
    m_list->setCurrentRow(row);
}

// No is the default button, and any answer but Yes counts as a refusal. deleteSession() does not
// ask, so the question has to come before it.
bool ChartSessionChat::confirmDeleteSession(int row)
{
    const QString title = m_titles.value(row);
    return ModernMessageBox::question(this, tr("Delete Chat"),
                                      tr("Delete the chat \u201c%1\u201d with its project backups?\nIts revert "
                                         "points go with it: the project can no longer be taken back to any of its "
                                         "turns.")
                                          .arg(title),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// Removes the row from every parallel sequence, then the chat's files. The pane is shut down and
// deleted before the files go.
void ChartSessionChat::deleteSession(int row)
{
    if (row < 0 || row >= m_ids.size())
        return;
    const int countBefore = m_list->count();
    ChartSessionPane *pane = m_panes.at(row);
    // Read before the pane is deleted and the row leaves m_ids, because the file removal below
    // still needs it.
    const QString id = pane ? pane->sessionId() : m_ids.at(row);
    m_panes.remove(row);
    m_ids.removeAt(row);
    m_titles.removeAt(row);
    QWidget *page = m_stack->widget(row);
    if (pane)
        pane->shutdown();
    m_stack->removeWidget(page);
    delete page;
    {
        // Taking the current item would otherwise emit currentRowChanged and switch pages halfway
        // through the deletion.
        const QSignalBlocker blocker(m_list);
        delete m_list->takeItem(row);
    }
    if (!id.isEmpty()) {
        ChartSessionBackup::deleteSession(m_registry->sessionsDirPath(), id);
        removeDroppedImagesOfSession(id);
    }
    // The last chat is replaced by a new one, so the list does not stay empty; newChat() already
    // selects, switches and recounts.
    if (countBefore == 1) {
        newChat();
        return;
    }
    int current = m_list->currentRow();
    // With no current row left, the neighbour is chosen: after deleting row 2 of three, two rows
    // remain and qMin(2, 1) gives row 1.
    if (current < 0)
        current = qMin(row, m_list->count() - 1);
    selectQuietly(current);
    switchToSession(current);
    showSessionStorage();
}

void ChartSessionChat::newChat()
{
    const int row = addSession(newUuid(), tr("New chat"));
    selectQuietly(row);
    switchToSession(row);
    showSessionStorage();
}

void ChartSessionChat::updateSessionTitle(int row, const QString &title)
{
    if (row < 0 || row >= m_list->count())
        return;
    m_titles[row] = title;
    if (m_panes.at(row))
        m_panes.at(row)->setSessionTitle(title);
    m_list->item(row)->setText(title);
    relayoutSessionItems();
}

void ChartSessionChat::appendSessionItem(const QString &title)
{
    auto *item = new QListWidgetItem(title);
    item->setToolTip(title);
    // The viewport may have no width yet, so 40 is the least; the Resize branch of eventFilter()
    // later sets the real width.
    item->setSizeHint(QSize(qMax(m_list->viewport()->width(), 40), 40));
    {
        const QSignalBlocker blocker(m_list);
        m_list->addItem(item);
    }
    relayoutSessionItems();
}

// Refreshes every row's width, text and tooltip. A created pane's title wins over m_titles, which
// serves rows that still have a placeholder.
void ChartSessionChat::relayoutSessionItems()
{
    const int width = m_list->viewport()->width();
    if (width <= 0)
        return;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        item->setSizeHint(QSize(width, 40));
        QString text = item->text();
        if (row < m_panes.size() && m_panes.at(row))
            text = m_panes.at(row)->sessionTitle();
        else if (row < m_titles.size())
            text = m_titles.at(row);
        if (item->text() != text)
            item->setText(text);
        item->setToolTip(rowToolTip(row, text));
    }
    m_list->viewport()->update();
}

// Until a count that includes this chat has finished, its size is unknown and the tooltip is the
// title alone.
QString ChartSessionChat::rowToolTip(int row, const QString &title) const
{
    const auto bytes = row < m_ids.size() ? m_sessionBytes.constFind(m_ids.at(row)) : m_sessionBytes.constEnd();
    return bytes == m_sessionBytes.constEnd()
               ? title
               : tr("%1\n%2 of history and project backups").arg(title, locale().formattedDataSize(*bytes));
}

void ChartSessionChat::showSessionStorage()
{
    // The chats' folders with every turn's archive are walked on a worker; a count asked for while one runs
    // follows it.
    if (m_storageCount.isRunning()) {
        // However many requests arrive during a count, they cause just one more: three calls while
        // one runs set the same flag three times.
        m_storageAgain = true;
        return;
    }
    m_storageAgain = false;
    const QString folder = m_registry->sessionsDirPath();
    const QStringList ids = m_ids;
    m_storageCount.setFuture(QtConcurrent::run([folder, ids] {
        QHash<QString, qint64> sizes;
        for (const QString &id : ids)
            sizes.insert(id, ChartSessionBackup::sessionDiskSize(folder, id));
        return sizes;
    }));
}

void ChartSessionChat::tellSessionStorage()
{
    // The finished sizes are dropped when a newer count was asked for, since the set of chats or
    // their files may have changed since it began.
    if (m_storageAgain) {
        showSessionStorage();
        return;
    }
    m_sessionBytes = m_storageCount.result();
    qint64 total = 0;
    // Only chats still listed are summed; one added after the count began has no entry and adds 0.
    for (const QString &id : qAsConst(m_ids))
        total += m_sessionBytes.value(id);
    relayoutSessionItems();
    // Each turn archives the whole project beside its chat: a long chat on a large project takes room.
    m_storageNote->setText(tr("These chats take %1 on disk. Deleting a chat (\u00d7) frees its project backups, "
                              "and its revert points go with them.")
                               .arg(locale().formattedDataSize(total)));
}

// True means accepted, not yet inserted: while the list is still being read the paths wait in the
// queue.
bool ChartSessionChat::insertFramePathsToCurrentSession(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    withCurrentPane([paths](ChartSessionPane *pane) { pane->insertFramePaths(paths); });
    return true;
}

bool ChartSessionChat::prefillCurrentSession(const QString &text, const QJsonObject &extras)
{
    withCurrentPane([text, extras](ChartSessionPane *pane) { pane->prefillComposer(text, extras); });
    return true;
}

// Watches the list's viewport, where its mouse events arrive, because the close box is a region
// inside the item's rectangle and not a widget of its own.
bool ChartSessionChat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    // The list's width follows the splitter and the window's layout, which move it without resizing this widget.
    if (event->type() == QEvent::Resize) {
        relayoutSessionItems();
    } else if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            QListWidgetItem *item = m_list->itemAt(mouse->pos());
            if (item && HistorySessionDelegate::closeBox(m_list->visualItemRect(item)).contains(mouse->pos())) {
                const int row = m_list->row(item);
                if (row >= 0 && confirmDeleteSession(row))
                    deleteSession(row);
                // The press is consumed whether the answer was Yes or No, so a click on the close
                // box does not also select the row.
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QListWidgetItem *item = m_list->itemAt(mouse->pos());
        const bool overClose =
            item && HistorySessionDelegate::closeBox(m_list->visualItemRect(item)).contains(mouse->pos());
        m_list->viewport()->setCursor(overClose ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

void ChartSessionChat::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A change of height alone needs no new layout of the conversation. The first resize event has
    // an invalid old size and passes.
    if (event->oldSize().isValid() && event->oldSize().width() == event->size().width())
        return;
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    ensurePane(row);
    if (ChartSessionPane *pane = paneAt(row))
        pane->relayoutConversation();
}
