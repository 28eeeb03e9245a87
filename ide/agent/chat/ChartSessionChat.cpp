#include "ChartSessionChat.h"

#include "ChartSessionPane.h"

#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace {

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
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

    auto *left = new QWidget(this);
    left->setMinimumWidth(168);
    left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    auto *newButton = new QPushButton(tr("+ New chat"), left);
    newButton->setCursor(Qt::PointingHandCursor);
    newButton->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 10px; border: 1px solid #d0d0d0; "
                                            "border-radius: 8px; background: #fff; }QPushButton:hover { "
                                            "background: #f0f0f0; }"));
    leftLayout->addWidget(newButton);
    m_list = new QListWidget(left);
    m_list->setObjectName(QStringLiteral("ChartSessionHistoryList"));
    m_list->setSpacing(2);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(QLatin1String(kListStyle));
    leftLayout->addWidget(m_list, 1);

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

    connect(m_list, &QListWidget::currentRowChanged, this, &ChartSessionChat::switchToSession);
    connect(newButton, &QPushButton::clicked, this, &ChartSessionChat::newChat);
    QMetaObject::invokeMethod(
        this,
        [this] {
            const int handle = m_splitter->handleWidth();
            if (m_splitter->width() > handle + 168)
                m_splitter->setSizes({168, m_splitter->width() - handle - 168});
        },
        Qt::QueuedConnection);

    addSession(newUuid(), tr("New chat"));
    const QSignalBlocker blocker(m_list);
    m_list->setCurrentRow(0);
    m_stack->setCurrentIndex(0);
}

int ChartSessionChat::addSession(const QString &id, const QString &title)
{
    auto *pane = new ChartSessionPane(id, title, this);
    const int row = m_panes.size();
    m_panes.append(pane);
    m_stack->addWidget(pane);
    auto *item = new QListWidgetItem(pane->sessionTitle());
    item->setToolTip(pane->sessionTitle());
    item->setSizeHint(QSize(qMax(m_list->viewport()->width(), 40), 40));
    m_list->addItem(item);
    connect(pane, &ChartSessionPane::titleChanged, this, [this, pane](const QString &text) {
        const int at = m_panes.indexOf(pane);
        if (at < 0)
            return;
        pane->setSessionTitle(text);
        m_list->item(at)->setText(text);
        m_list->item(at)->setToolTip(text);
    });
    return row;
}

void ChartSessionChat::switchToSession(int row)
{
    if (row < 0 || row >= m_panes.size())
        return;
    m_stack->setCurrentWidget(m_panes[row]);
    m_panes[row]->focusComposer();
}

ChartSessionPane *ChartSessionChat::currentPane()
{
    int row = m_list->currentRow();
    if (row < 0 && !m_panes.isEmpty())
        row = 0;
    if (row < 0 || row >= m_panes.size())
        return nullptr;
    if (m_stack->currentWidget() != m_panes[row])
        m_stack->setCurrentWidget(m_panes[row]);
    return m_panes[row];
}

bool ChartSessionChat::insertFramePathsToCurrentSession(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    ChartSessionPane *pane = currentPane();
    if (!pane)
        return false;
    pane->insertFramePaths(paths);
    return true;
}

void ChartSessionChat::newChat()
{
    const int row = addSession(newUuid(), tr("New chat"));
    {
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(row);
    }
    switchToSession(row);
}
