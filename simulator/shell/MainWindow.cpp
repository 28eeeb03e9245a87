/*
 * Shows one panel per simulated PLC in a frameless window that draws its own title bar and handles
 * moving, resizing and the tray itself. Mouse events of the window's parts pass through
 * eventFilter, which sends those of the title bar to handleTitleBarEvent and the others to
 * handleResizeEvent. The order of m_panels decides the grid cells, and relayoutPanels places them
 * anew after each addition, removal, resize or show. Whether a tray icon is visible decides if
 * closing the window may hide it instead.
 */
#include "MainWindow.h"

#include "PLCModuleForm.h"
#include "SimStyledDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QToolButton>
#include <QtDebug>

namespace {
// Width in pixels of the border zone where a press starts a resize.
constexpr int kEdge = 8;
// Single bits, so a corner is the sum of two edges: Top | Left is 3.
enum Edge { Top = 1, Left = 2, Right = 4, Bottom = 8 };
const char kIconPath[] = ":/res/quorvantis.ico";
const char kReleaseVersion[] = "main_1.0.5.202611101817";
const char kBuildInfo[] = "master_eac286b_none";

// The caller deletes the box after exec(); otherwise it would stay with its parent until the
// window goes.
QMessageBox *noticeBox(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
    box->setWindowFlags(box->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    return box;
}
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    resize(694, 506);
    setWindowTitle(tr("MainWindow"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *outerGrid = new QGridLayout(central);
    outerGrid->setObjectName(QStringLiteral("gridLayout"));
    m_scrollArea = new QScrollArea(central);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_contents = new QWidget;
    m_contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_contents->setGeometry(0, 0, 670, 457);
    m_panelGrid = new QGridLayout(m_contents);
    m_panelGrid->setObjectName(QStringLiteral("gridLayout_2"));
    // Keeps the panels packed in the top left corner instead of spread over the free space.
    m_panelGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->setWidget(m_contents);
    setCentralWidget(central);
    menuBar()->setObjectName(QStringLiteral("menubar"));
    // Needs the central widget and the scroll area, which it styles, and creates the title bar
    // that the outer grid takes next.
    buildChrome();

    // Title bar, then the panels; the grid keeps the outer margins.
    outerGrid->addWidget(m_titleBar, 0, 0);
    outerGrid->addWidget(m_scrollArea, 1, 0);
    outerGrid->setRowStretch(1, 1);
    outerGrid->setContentsMargins(0, 0, 0, 0);
    outerGrid->setSpacing(8);
    m_panelGrid->setContentsMargins(12, 12, 12, 12);

    // The window is not visible yet, so this sets the style state and the size grip without
    // showing anything.
    setMaximizedState(false);
    buildTray();
}

MainWindow::~MainWindow()
{
    // The panels are also children of the contents widget. Deleting them here takes them off that
    // parent, so they are not deleted a second time with it.
    qDeleteAll(m_panels);
}

void MainWindow::buildChrome()
{
    // Without the native frame the window loses its system title bar and borders; the translucent
    // background lets the rounded corners show what lies behind. Changing the flags hides a
    // visible window, so it is done before the first show.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Quorvantis PLC Sim"));
    setWindowIcon(QIcon(QLatin1String(kIconPath)));
    menuBar()->hide();
    m_surface = centralWidget();
    // Replaces the name given in the constructor; the style sheet rules below select the widget by
    // this one.
    m_surface->setObjectName(QStringLiteral("windowSurface"));
    // A plain QWidget paints a style sheet background only with this attribute.
    m_surface->setAttribute(Qt::WA_StyledBackground);

    QHBoxLayout *titleLayout = nullptr;
    m_titleBar = createSimTitleBar(m_surface, &titleLayout);
    auto *icon = new QLabel(m_titleBar);
    icon->setObjectName(QStringLiteral("titleIcon"));
    icon->setFixedSize(20, 20);
    icon->setPixmap(windowIcon().pixmap(20, 20));
    icon->setScaledContents(true);
    m_titleLabel = new QLabel(windowTitle(), m_titleBar);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(m_titleBar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        return b;
    };
    m_minButton = button("minButton", QStringLiteral("—"));
    m_maxButton = button("maxButton", QStringLiteral("□"));
    m_closeButton = button("closeButton", QStringLiteral("×"));
    titleLayout->addWidget(icon);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(m_minButton);
    titleLayout->addWidget(m_maxButton);
    titleLayout->addWidget(m_closeButton);

    m_scrollArea->setStyleSheet(QStringLiteral(
        "QScrollArea {  background-color: rgb(120, 120, 120);border: none; }"
        "QWidget#scrollAreaWidgetContents { background: rgb(120, 120, 120); }"));
    auto *shadow = new QGraphicsDropShadowEffect(m_surface);
    shadow->setBlurRadius(30);
    shadow->setColor(QColor(0, 0, 0, 120));
    shadow->setOffset(0, 6);
    m_surface->setGraphicsEffect(shadow);
    m_sizeGrip = new QSizeGrip(m_surface);
    m_sizeGrip->setFixedSize(14, 14);
    m_sizeGrip->setStyleSheet(QStringLiteral("QSizeGrip { background: transparent; }"));

    connect(m_minButton, &QToolButton::clicked, this, &QWidget::showMinimized);
    // Goes through setMaximizedState rather than showMaximized(), so that the corner style and the
    // size grip change along with the window.
    connect(m_maxButton, &QToolButton::clicked, this, [this] { setMaximizedState(!isMaximized()); });
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);

    // Child widgets receive the mouse before the window does, so each part that can lie under the
    // border gets the filter. Without tracking, moves arrive only while a button is held and the
    // resize cursor would not appear on hovering.
    for (QWidget *w : {static_cast<QWidget *>(m_titleBar), static_cast<QWidget *>(this), m_surface,
                       static_cast<QWidget *>(m_scrollArea), m_scrollArea->viewport(),
                       static_cast<QWidget *>(m_scrollArea->horizontalScrollBar()),
                       static_cast<QWidget *>(m_scrollArea->verticalScrollBar()), m_contents}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    // The rules with [maximized="true"] square off the corners; they take effect when
    // setMaximizedState polishes the widgets again.
    setStyleSheet(QStringLiteral(
        "QMainWindow { background: transparent; }"
        "#windowSurface { background: rgb(120, 120, 120); border: 1px solid rgb(120, 120, 120); border-radius: 12px; }"
        "#windowSurface[maximized=\"true\"] { border-radius: 0px; border-width: 0px; }"
        "#titleBar { background: #004098; border-top-left-radius: 12px; border-top-right-radius: 12px; }"
        "#titleBar[maximized=\"true\"] { border-top-left-radius: 0px; border-top-right-radius: 0px; }"
        "#titleLabel { color: #f1f3f7; font-weight: 600; }"
        "QToolButton { color: #e4e8ef; background: transparent; border: none; padding: 6px 8px; border-radius: 6px; }"
        "QToolButton:hover { background: #3a4150; }"
        "QToolButton#closeButton:hover { background: #d9534f; color: white; }"));
}

void MainWindow::buildTray()
{
    // The early return creates no tray icon, a state that setServerMode and closeEvent test for.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // A line of the log, never a box: the IDE starts the simulator at every
        // simulation and tells the user itself, once.
        qWarning("No system tray available: closing the window ends the simulator");
        return;
    }
    QIcon icon{QString::fromLatin1(kIconPath)};
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    // The last fallback is drawn in memory, so it depends on neither the resource nor an icon
    // theme.
    if (icon.isNull()) {
        QPixmap square(16, 16);
        square.fill(QColor(0, 64, 152));
        icon = QIcon(square);
    }
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setToolTip(QStringLiteral("Quorvantis PLC Sim"));
    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(tr("显示窗口"), this, &MainWindow::showWindow);
    m_trayMenu->addAction(tr("隐藏窗口"), this, &MainWindow::hideWindow);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(tr("关于"), this, &MainWindow::showAboutDialog);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(tr("退出"), this, &MainWindow::quitApplication);
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, &MainWindow::onTrayIconActivated);
    m_tray->setVisible(true);
}

void MainWindow::setServerMode(bool on)
{
    // Turning the mode off only clears the flag; a window hidden by it stays hidden until it is
    // shown by other means.
    m_serverMode = on;
    if (!on)
        return;
    hide();
    if (m_tray)
        m_tray->setVisible(true);
}

void MainWindow::setMaximizedState(bool maximized)
{
    // showNormal() would make a hidden window visible, so restoring skips it while the window is
    // not shown, as in the constructor.
    if (maximized)
        showMaximized();
    else if (isVisible())
        showNormal();
    centralWidget()->layout()->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {m_surface, m_titleBar}) {
        // "maximized" is QWidget's read-only isMaximized(): a dynamic property of
        // that name is refused. On a child widget the window state only feeds
        // that property, which the style sheet rules read.
        w->setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
        // Qt does not evaluate property selectors again when the property changes; unpolishing and
        // polishing forces it.
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
    placeSizeGrip();
}

void MainWindow::placeSizeGrip()
{
    const int m = isMaximized() ? 0 : 6;
    // The grip is in no layout and has to be moved by hand. On a surface of 694 by 506 its corner
    // lands at x = 694 - 6 - 14 - 4 = 670 and y = 482.
    m_sizeGrip->move(m_surface->width() - m - m_sizeGrip->width() - 4,
                     m_surface->height() - m - m_sizeGrip->height() - 4);
    m_sizeGrip->setVisible(!isMaximized());
}

int MainWindow::columnsFor(int contentsWidth)
{
    // One column per 300 pixels, between 1 and 5: a width of 670 gives 2, 250 gives 1 and 1800
    // gives 5. The lower limit also keeps relayoutPanels from dividing by zero.
    const int columns = qMin(contentsWidth / 300, 5);
    return columns < 2 ? 1 : columns;
}

void MainWindow::relayoutPanels()
{
    const int columns = columnsFor(m_contents->width());
    while (m_panelGrid->takeAt(0)) {
    }
    for (int i = 0; i < m_panels.size(); ++i) {
        // Cells fill row by row: with 3 columns, index 4 goes to row 1, column 1.
        m_panelGrid->addWidget(m_panels.at(i), i / columns, i % columns);
        m_panels.at(i)->setVisible(true);
    }
    m_panelGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void MainWindow::addInstancePanel(const QString &name, PLCInstance *instance)
{
    // Adding a name that is already shown replaces its panel, so a name has at most one.
    removeInstancePanel(name);
    auto *panel = new PLCModuleForm(m_contents);
    panel->setMaximumSize(320, 300);
    panel->setName(name);
    panel->setInstance(instance);
    panel->setMouseTracking(true);
    panel->installEventFilter(this);
    // Direct connections run the slot at once on the thread that emits the request, whichever
    // thread the instance belongs to. The two connections back to the panel use the default type,
    // which queues the call when the signal comes from another thread.
    connect(panel, &PLCModuleForm::requestRun, instance, &PLCInstance::startPLC, Qt::DirectConnection);
    connect(panel, &PLCModuleForm::requestStop, instance, &PLCInstance::stopPLC, Qt::DirectConnection);
    connect(panel, &PLCModuleForm::requestPause, instance, &PLCInstance::pausePLC, Qt::DirectConnection);
    connect(instance, &PLCInstance::indicatorsChanged, panel, &PLCModuleForm::updateIndicators);
    connect(instance, &PLCInstance::errorOccurred, panel, &PLCModuleForm::updateErrorCode);
    m_panels.append(panel);
    relayoutPanels();
}

void MainWindow::removeInstancePanel(const QString &name)
{
    bool removed = false;
    // Runs from the end, so taking a panel out does not shift the indices still to be visited.
    for (int i = m_panels.size() - 1; i >= 0; --i) {
        if (m_panels.at(i)->name() != name)
            continue;
        PLCModuleForm *panel = m_panels.takeAt(i);
        m_panelGrid->removeWidget(panel);
        panel->hide();
        // Destruction waits for the event loop, since the panel may still have events or signals
        // in progress; hiding it makes it vanish at once.
        panel->deleteLater();
        removed = true;
    }
    if (removed)
        relayoutPanels();
}

int MainWindow::edgesAt(const QPoint &p) const
{
    int edges = 0;
    // Takes window coordinates. In a window 694 wide, x from 0 to 8 is the left edge and x from
    // 686 on the right; the point (3, 4) gives Left | Top.
    if (p.x() < kEdge + 1)
        edges |= Left;
    if (p.y() <= kEdge)
        edges |= Top;
    if (p.x() >= width() - kEdge)
        edges |= Right;
    if (p.y() >= height() - kEdge)
        edges |= Bottom;
    return edges;
}

bool MainWindow::handleTitleBarEvent(QEvent *event)
{
    // The cast comes before the type is known, and a Leave event is no QMouseEvent, so that branch
    // must not use `mouse` or onButton.
    auto *mouse = static_cast<QMouseEvent *>(event);
    auto onButton = [this, mouse] {
        QWidget *child = m_titleBar->childAt(mouse->pos());
        return child == m_minButton || child == m_maxButton || child == m_closeButton;
    };
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        setMaximizedState(!isMaximized());
        return true;
    case QEvent::MouseButtonPress:
        // Returning false leaves the press to normal handling, so a button never starts a drag.
        if (mouse->button() != Qt::LeftButton || onButton())
            return false;
        if (isMaximized()) {
            // Keep the cursor where it was on the title bar of the restored window.
            const double ratio = double(mouse->pos().x()) / qMax(1, m_titleBar->width());
            // The ratio has to be read before this call, as the title bar shrinks. A press at 950
            // of 1900 gives 0.5, which puts the cursor 347 pixels into a restored window 694 wide.
            setMaximizedState(false);
            move(mouse->globalPos() - QPoint(int(ratio * width()), mouse->pos().y()));
        }
        // Measured after a possible restore and move, so the drag goes on from the new position
        // without a jump.
        m_dragOffset = mouse->globalPos() - frameGeometry().topLeft();
        m_dragging = true;
        m_titleBar->setCursor(Qt::SizeAllCursor);
        return true;
    case QEvent::MouseMove:
        // The button state is tested along with the flag, so a missed release does not leave the
        // window following the cursor.
        if (m_dragging && (mouse->buttons() & Qt::LeftButton)) {
            move(mouse->globalPos() - m_dragOffset);
            return true;
        }
        m_titleBar->setCursor(onButton() || isMaximized() ? Qt::ArrowCursor : Qt::SizeAllCursor);
        return false;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        m_titleBar->setCursor(Qt::ArrowCursor);
        return false;
    case QEvent::Leave:
        if (!m_dragging)
            m_titleBar->setCursor(Qt::ArrowCursor);
        return false;
    default:
        return false;
    }
}

bool MainWindow::handleResizeEvent(QWidget *widget, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    // The watched widgets have their own coordinates, so the global position is mapped into the
    // window before the edges are tested.
    const QPoint local = mapFromGlobal(mouse->globalPos());
    switch (event->type()) {
    case QEvent::MouseMove:
        if (m_resizing && (mouse->buttons() & Qt::LeftButton)) {
            // Each move starts from the geometry at the press, not from the last one, so limiting
            // the size does not add up to an offset.
            const QPoint delta = mouse->globalPos() - m_pressGlobal;
            QRect g = m_pressGeometry;
            // The moved edge stops where the minimum size is reached while the opposite one stays
            // put. QRect's right() is left + width - 1, hence the 1: with right 693 and a minimum
            // of 200, left stops at 494. The other three edges follow the same sum.
            if (m_resizeEdges & Left)
                g.setLeft(qMin(g.left() + delta.x(), g.right() - minimumWidth() + 1));
            if (m_resizeEdges & Right)
                g.setRight(qMax(g.right() + delta.x(), g.left() + minimumWidth() - 1));
            if (m_resizeEdges & Top)
                g.setTop(qMin(g.top() + delta.y(), g.bottom() - minimumHeight() + 1));
            if (m_resizeEdges & Bottom)
                g.setBottom(qMax(g.bottom() + delta.y(), g.top() + minimumHeight() - 1));
            setGeometry(g);
            return true;
        }
        if (!m_dragging) {
            const int edges = isMaximized() ? 0 : edgesAt(local);
            Qt::CursorShape shape = Qt::ArrowCursor;
            // Corners are matched by exact value first; the single-edge tests below would also
            // match them.
            if (edges == (Top | Left) || edges == (Bottom | Right))
                shape = Qt::SizeFDiagCursor;
            else if (edges == (Top | Right) || edges == (Bottom | Left))
                shape = Qt::SizeBDiagCursor;
            else if (edges & (Left | Right))
                shape = Qt::SizeHorCursor;
            else if (edges & (Top | Bottom))
                shape = Qt::SizeVerCursor;
            // Set even when no edge is near, as this puts the arrow back after the cursor leaves
            // the border.
            widget->setCursor(shape);
        }
        return false;
    case QEvent::MouseButtonPress:
        // Returning true consumes the press, so a scroll bar or panel under the border does not
        // react to it as well.
        if (mouse->button() == Qt::LeftButton && !isMaximized() && edgesAt(local)) {
            m_resizing = true;
            m_resizeEdges = edgesAt(local);
            m_pressGlobal = mouse->globalPos();
            m_pressGeometry = geometry();
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_resizing && mouse->button() == Qt::LeftButton) {
            m_resizing = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    // Title bar events stop here, so the resize code does not see them. Leave is passed on for the
    // title bar alone, to reset its cursor.
    if (watched == m_titleBar && (mouse || type == QEvent::Leave))
        return handleTitleBarEvent(event);
    if (mouse && watched->isWidgetType() && type != QEvent::MouseButtonDblClick)
        return handleResizeEvent(static_cast<QWidget *>(watched), event);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Without a visible tray icon a hidden window could not be called back, so the close goes
    // through.
    if (!m_tray || !m_tray->isVisible()) {
        event->accept();
        return;
    }
    // In server mode the window goes to the tray without a question.
    if (m_serverMode) {
        hide();
        event->ignore();
        return;
    }
    QMessageBox *box = noticeBox(QMessageBox::Question, tr("确认退出"),
                                 tr("确定要退出程序吗？\n（程序将继续在系统托盘中运行）"), this);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    // exec() blocks until the box is answered; any answer but Yes keeps the program running in the
    // tray.
    const int answer = box->exec();
    delete box;
    if (answer == QMessageBox::Yes) {
        event->accept();
    } else {
        hide();
        event->ignore();
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeSizeGrip();
    // The number of columns depends on the width, so the panels are placed again at each resize.
    relayoutPanels();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    relayoutPanels();
}

void MainWindow::onTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only a single or double click toggles the window; the context menu opens by itself and needs
    // nothing here.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    if (isVisible())
        hide();
    else
        showWindow();
}

void MainWindow::showWindow()
{
    // show() does nothing for a window that is already visible behind others, so it is also raised
    // and activated.
    show();
    raise();
    activateWindow();
}

void MainWindow::showAtStart()
{
    constexpr int kScreenMargin = 16;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry().adjusted(kScreenMargin, kScreenMargin, -kScreenMargin,
                                                                -kScreenMargin);
        QRect placed(QPoint(), size());
        // Aims at the bottom right corner of the usable screen area. On 1920 by 1080 the inset
        // area ends at (1903, 1063), which puts a window of 694 by 506 at (1210, 558).
        placed.moveBottomRight(area.bottomRight());
        // A window larger than the area would start above or left of it; the maximum keeps its top
        // left corner, and so the title bar, in reach.
        move(qMax(placed.left(), area.left()), qMax(placed.top(), area.top()));
    }
    // Must be set before show(), which reads it; the window then appears without taking the focus
    // from the program in use.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    // Shown from the tray or its menu later, the window takes the keyboard as the user asked for it.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void MainWindow::hideWindow()
{
    hide();
}

void MainWindow::quitApplication()
{
    // Ends the event loop directly, without the question that closeEvent asks.
    QApplication::quit();
}

void MainWindow::showAboutDialog()
{
    QString version = QString::fromLatin1(kReleaseVersion).trimmed();
    QString build = QString::fromLatin1(kBuildInfo).trimmed();
    if (version.isEmpty())
        version = QStringLiteral("unknown");
    if (build.isEmpty())
        build = QStringLiteral("unknown");
    // The text is rich text, so both values are escaped. The two-argument arg() fills both places
    // in one pass, and a percent sign in the first value is not taken for a place marker.
    QMessageBox *box = noticeBox(QMessageBox::NoIcon, tr("关于 Quorvantis PLC Sim"),
                                 tr("<p><b>Quorvantis PLC Sim</b></p><p>发行版本：%1<br/>构建信息：%2</p>")
                                     .arg(version.toHtmlEscaped(), build.toHtmlEscaped()),
                                 this);
    box->setTextFormat(Qt::RichText);
    box->setIconPixmap(windowIcon().pixmap(64, 64));
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
    delete box;
}
