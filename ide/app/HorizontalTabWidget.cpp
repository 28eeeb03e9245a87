/*
 * Builds a tab widget whose wide tabs are drawn by its own style, and the page functions that work
 * on it or on a plain QTabWidget. insertTabPage wraps a page in a container with a grid layout and
 * the lookups unwrap it again, so callers deal in pages and page indexes. The add tab, when there
 * is one, is the last tab of the bar and has no page; tabPageCount leaves it out. Painting also
 * does layout: the style moves the close buttons and the add button while it draws. The add tab
 * has to be set up before the first page is inserted.
 */
#include "HorizontalTabWidget.h"

#include "Global.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionTab>

namespace {

int tabColorOf(const QTabWidget *tabs)
{
    // A plain QTabWidget has no tabColor member and gets the same colour as a fallback, so the
    // page functions style both kinds.
    auto *horizontal = qobject_cast<const HorizontalTabWidget *>(tabs);
    return horizontal ? horizontal->tabColor : 0xA0B4CE;
}

bool hasAddTab(const QTabWidget *tabs)
{
    auto *bar = tabs ? qobject_cast<HorizontalTabar *>(tabs->tabBar()) : nullptr;
    return bar && bar->addButton();
}

// The first widget item of the container's grid, else the container.
QWidget *pageOfContainer(QWidget *container)
{
    if (!container)
        return nullptr;
    auto *grid = qobject_cast<QGridLayout *>(container->layout());
    for (int i = 0; grid && i < grid->count(); ++i) {
        if (QWidget *widget = grid->itemAt(i)->widget())
            return widget;
    }
    // Reached when there is no grid or no widget in it: a container inserted without a page then
    // stands for its own page.
    return container;
}

} // namespace

void HorizontalTabStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    auto *bar = qobject_cast<const HorizontalTabar *>(widget);
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    // Everything but the label of a tab in a HorizontalTabar goes to the base style, also a tab
    // option older than version 3.
    if (element != CE_TabBarTabLabel || !bar || !tab || tab->version < 3) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The option does not say which tab is drawn, so the index is found from the position of its
    // rectangle.
    const int index = bar->tabAt(option->rect.topLeft());
    if (index < 0)
        return;
    // Painting hands over a const widget, but placing the add button changes the bar's children.
    auto *mutableBar = const_cast<HorizontalTabar *>(bar);
    // The add tab gets no label, since the button covers it. In a bar with closable tabs it has a
    // close button like the others, which is hidden here so that it cannot be used to close the
    // add tab.
    if (bar->addButton() && index == bar->count() - 1) {
        mutableBar->placeAddTab(option->rect);
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
            if (QWidget *button = bar->tabButton(index, side); button && button->isVisible())
                button->hide();
        }
        return;
    }
    QRect label = option->rect;
    if (bar->tabsClosable()) {
        // The offset is where the label begins, counted from the tab's left edge. A close button
        // 16 wide sits at 4 and moves the offset to 24; a left button of the same size then sits
        // at 24, ends at 39 and moves it to 47. The label is centred in what remains.
        int offset = 4;
        QSize closeSize;
        if (QWidget *close = bar->tabButton(index, QTabBar::RightSide); close && close->isVisible()) {
            closeSize = close->size();
            // A button that has not been laid out yet may have an empty size; its size hint keeps
            // it from being placed with no area.
            if (closeSize.width() < 1 || closeSize.height() < 1)
                closeSize = close->sizeHint();
            close->setGeometry(option->rect.left() + 4,
                               option->rect.top() + (option->rect.height() - closeSize.height()) / 2,
                               closeSize.width(), closeSize.height());
            offset = closeSize.width() + 8;
        }
        if (QWidget *left = bar->tabButton(index, QTabBar::LeftSide); left && left->isVisible()) {
            // The left button takes the close button's size so that the two line up; without a
            // visible close button closeSize is still invalid and the button's own hint is used.
            const QSize size = closeSize.isValid() ? closeSize : left->sizeHint();
            left->setFixedSize(size);
            left->move(option->rect.left() + offset, option->rect.top() + (option->rect.height() - size.height()) / 2);
            offset = left->geometry().right() - option->rect.left() + 8;
        }
        label.setLeft(option->rect.left() + offset);
    }
    drawItemText(painter, label, Qt::AlignCenter, tab->palette, tab->state & State_Enabled, tab->text,
                 QPalette::WindowText);
}

QSize HorizontalTabStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                           const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_TabBarTab) {
        // The base style measures a vertical tab as narrow and tall, so width and height are
        // swapped for the horizontal label. A size of 30 by 200 becomes 200 by 40, and 30 by 90
        // becomes 150 by 40.
        result.transpose();
        result.setWidth(qMax(result.width(), 150));
        result.setHeight(40);
    }
    return result;
}

HorizontalTabar::HorizontalTabar(QWidget *parent) : QTabBar(parent) {}

HorizontalTabar::~HorizontalTabar()
{
    // The filter on the application was installed together with the editor, so only a bar that has
    // the editor has one to remove.
    if (m_renameEdit)
        qApp->removeEventFilter(this);
}

// Each extra is created at most once, so repeated calls are harmless; passing false later does not
// remove an extra that already exists.
void HorizontalTabar::setupTabBarExtras(bool addTab, bool rename)
{
    if (rename && !m_renameEdit) {
        m_renameEdit = new QLineEdit(this);
        m_renameEdit->setMaxLength(20);
        m_renameEdit->hide();
        m_renameEdit->installEventFilter(this);
        // The editor's own filter sees only the editor's events. The application-wide one is
        // needed to notice a mouse press anywhere else, which ends the renaming.
        qApp->installEventFilter(this);
    }
    if (addTab && !m_addButton) {
        m_tabContainer = new QWidget(this);
        m_tabContainer->setObjectName(QStringLiteral("tabContainer"));
        auto *layout = new QHBoxLayout(m_tabContainer);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_tabContainer->hide();
        m_addButton = new QPushButton(m_tabContainer);
        m_addButton->setObjectName(QStringLiteral("btnTabAdd"));
        m_addButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_addButton->setAutoFillBackground(true);
        m_addButton->setAttribute(Qt::WA_StyledBackground);
        m_addButton->setText(tr(" New"));
        m_addButton->setIcon(QIcon(QStringLiteral(":/ambrel/images/additem.png")));
        m_addButton->setIconSize(QSize(15, 15));
        m_addButton->setMinimumWidth(120);
        styleAddTabButton(12);
        centerAddTabButtonContent();
        QFont font = m_addButton->font();
        font.setWeight(QFont::Normal);
        font.setPointSizeF(font.pointSizeF() * 1.2);
        m_addButton->setFont(font);
        layout->addWidget(m_addButton);
        m_tabContainer->setStyleSheet(QStringLiteral(
            "QWidget#tabContainer {    background: transparent;    border: none;}"
            "QWidget#tabContainer:hover {    background: #E0E0E0;}"));
        // The tab goes into the bar alone, so the tab widget has no page behind it. Index 0 is
        // also the last place only while the bar is empty, and the other functions take the last
        // tab for the add tab; pages must therefore come afterwards.
        insertTab(0, QString());
    }
}

void HorizontalTabar::styleAddTabButton(int paddingLeft)
{
    // The padding is remembered in a property so that centerAddTabButtonContent can tell whether
    // the sheet already has the value it wants.
    m_addButton->setProperty("_btnTabAddPaddingLeft", paddingLeft);
    m_addButton->setStyleSheet(
        QStringLiteral("QPushButton#btnTabAdd {  background-color: #88AAD4;  border: none;  border-radius: 7px;  "
                       "border-top-right-radius: %2px;  border-bottom-right-radius: %2px;  margin: 0px;  "
                       "padding: 0 12px 0 %1px;  color: #FFFFFF;  text-align: left;}"
                       "QPushButton#btnTabAdd:hover { background-color: #84B7FF; border: none; }"
                       "QPushButton#btnTabAdd:pressed { background-color: #5C96EE; border: none; }")
            .arg(paddingLeft)
            .arg(7));
}

// Centres icon and text as one group by padding a left-aligned button. With a width of 150, an
// icon of 15, a gap of 6 and a text of 30 the padding is (150 - 15 - 6 - 30) / 2 = 49; it never
// falls below 8.
void HorizontalTabar::centerAddTabButtonContent()
{
    if (!m_addButton)
        return;
    const int textWidth = QFontMetrics(m_addButton->font()).horizontalAdvance(m_addButton->text());
    const bool icon = !m_addButton->icon().isNull();
    const int iconWidth = icon ? m_addButton->iconSize().width() : 0;
    const int spacing = icon && !m_addButton->text().isEmpty() ? 6 : 0;
    const int padding = qMax(8, (m_addButton->width() - iconWidth - spacing - textWidth) / 2);
    // This runs whenever the add tab is painted. Setting a style sheet causes another repaint, so
    // it is set only when the padding has changed.
    if (m_addButton->property("_btnTabAddPaddingLeft").toInt() != padding)
        styleAddTabButton(padding);
}

void HorizontalTabar::placeAddTab(const QRect &tabRect)
{
    if (!m_tabContainer)
        return;
    // One pixel more on each side lets the container cover the edges of the tab beneath it.
    m_tabContainer->setGeometry(tabRect.adjusted(-1, -1, 1, 1));
    if (m_tabContainer->isHidden())
        m_tabContainer->show();
    centerAddTabButtonContent();
}

void HorizontalTabar::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int index = tabAt(event->pos());
    if (index >= 0 && index != count() - 1 && m_renameEdit) {
        auto *tabs = qobject_cast<HorizontalTabWidget *>(parentWidget());
        QWidget *page = tabs ? tabPageAt(tabs, index) : nullptr;
        // A page can refuse renaming through its nameLocked property; the double click is then
        // dropped without reaching the base class.
        if (page && page->property("nameLocked").toBool())
            return;
        // The rename goes to the current tab: make sure it is the one under the editor.
        setCurrentIndex(index);
        m_renameEdit->setGeometry(tabRect(index));
        m_renameEdit->setText(tabText(index));
        m_renameEdit->selectAll();
        m_renameEdit->show();
        m_renameEdit->setFocus();
    }
    QTabBar::mouseDoubleClickEvent(event);
}

// Ends the renaming. The editor is hidden first, after which eventFilter ignores further events
// and cannot commit a second time. An empty name, one of spaces only or an unchanged one leaves
// the tab as it was and sends no signal.
void HorizontalTabar::commitRename()
{
    const QString oldName = tabText(currentIndex());
    m_renameEdit->hide();
    const QString newName = m_renameEdit->text().trimmed();
    if (newName.isEmpty() || newName == oldName)
        return;
    // The text is set before the signal, so a receiver that asks the bar already finds the new
    // name.
    setTabText(currentIndex(), newName);
    emit sigtabNameChanged(currentIndex(), newName, oldName);
}

bool HorizontalTabar::eventFilter(QObject *watched, QEvent *event)
{
    // With the application-wide filter installed, this function sees the events of every object in
    // the application's main thread; while nothing is being renamed they pass straight through.
    if (!m_renameEdit || !m_renameEdit->isVisible())
        return QTabBar::eventFilter(watched, event);
    if (watched == m_renameEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitRename();
            // The key is consumed here so that Return does not go on to trigger something else,
            // such as a dialog's default button.
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
        const QRect editor(m_renameEdit->mapToGlobal(QPoint(0, 0)), m_renameEdit->size());
        // The press is compared in global coordinates because it may belong to another widget. It
        // is not consumed, so the click that ends the renaming still does its usual work.
        if (!editor.contains(global))
            commitRename();
    }
    return QTabBar::eventFilter(watched, event);
}

HorizontalTabWidget::HorizontalTabWidget(QWidget *parent) : QTabWidget(parent)
{
    static const int registered = qRegisterMetaType<HorizontalTabWidget *>();
    (void)registered;
    auto *bar = new HorizontalTabar(this);
    // Naming the base style by its key gives the proxy an instance of its own. Handing it the
    // application's style object would make the proxy take ownership of that shared object.
    auto *style = new HorizontalTabStyle(QApplication::style()->objectName());
    style->setParent(bar);  // the tab bar does not own its style
    bar->setStyle(style);
    bar->setDrawBase(false);
    // QTabWidget wants its bar replaced before any tab is added, which the constructor guarantees.
    setTabBar(bar);
    connect(this, &QTabWidget::currentChanged, this, &HorizontalTabWidget::onCurrentChanged);
}

void HorizontalTabWidget::onCurrentChanged(int)
{
    // The message carries the widget and not the index, so a receiver asks the widget for its
    // current tab.
    emit Global::instance()->sigBroadcastMsg(BroadcastFrameTabChanged, QVariant::fromValue(this));
}

void enableTabBarExtras(QTabWidget *tabs, bool addTab, bool rename)
{
    auto *bar = tabs ? qobject_cast<HorizontalTabar *>(tabs->tabBar()) : nullptr;
    if (!bar)
        return;
    bar->setupTabBarExtras(addTab, rename);
    applyTabStyle(tabs);
}

QPushButton *tabAddButton(const QTabWidget *tabs)
{
    auto *bar = tabs ? qobject_cast<HorizontalTabar *>(tabs->tabBar()) : nullptr;
    return bar ? bar->addButton() : nullptr;
}

int tabPageCount(const QTabWidget *tabs)
{
    if (!tabs)
        return 0;
    return hasAddTab(tabs) ? qMax(0, tabs->count() - 1) : tabs->count();
}

// The add tab's index lies outside the page range and gives null, so currentTabPage is null while
// the add tab is current.
QWidget *tabPageAt(const QTabWidget *tabs, int index)
{
    if (!tabs || index < 0 || index >= tabPageCount(tabs))
        return nullptr;
    return pageOfContainer(tabs->widget(index));
}

// The search goes through the grids of the containers, so a container inserted without a page is
// not found, although tabPageAt returns it. A null page or null tabs give -1.
int indexOfTabPage(const QTabWidget *tabs, const QWidget *page)
{
    for (int i = 0; page && i < tabPageCount(tabs); ++i) {
        auto *grid = qobject_cast<QGridLayout *>(tabs->widget(i) ? tabs->widget(i)->layout() : nullptr);
        if (grid && grid->indexOf(const_cast<QWidget *>(page)) >= 0)
            return i;
    }
    return -1;
}

QWidget *currentTabPage(const QTabWidget *tabs)
{
    return tabs ? tabPageAt(tabs, tabs->currentIndex()) : nullptr;
}

void setCurrentTabPage(QTabWidget *tabs, QWidget *page)
{
    const int index = indexOfTabPage(tabs, page);
    if (index >= 0)
        tabs->setCurrentIndex(index);
}

QString tabPageText(const QTabWidget *tabs, const QWidget *page)
{
    const int index = indexOfTabPage(tabs, page);
    return index >= 0 ? tabs->tabText(index) : QString();
}

int insertTabPage(QTabWidget *tabs, int index, const QString &text, QWidget *page, const QMargins &margins)
{
    if (!tabs)
        return -1;
    auto *container = new QWidget(tabs);
    // The containers share this name, so one rule in tabStyleSheet covers them and the sheet stays
    // the same as pages are added.
    container->setObjectName(QStringLiteral("tab"));
    if (page) {
        auto *grid = new QGridLayout(container);
        grid->setObjectName(QStringLiteral("gridLayout"));
        grid->setSpacing(0);
        grid->setContentsMargins(margins);
        grid->addWidget(page, 0, 0);
    }
    // The bound keeps new pages in front of the add tab: with three pages, index 10 becomes 3, and
    // the add tab moves from 3 to 4.
    const int at = tabs->insertTab(qBound(0, index, tabPageCount(tabs)), container, text);
    applyTabStyle(tabs);
    return at;
}

int appendTabPage(QTabWidget *tabs, const QString &text, QWidget *page, const QMargins &margins)
{
    return insertTabPage(tabs, tabPageCount(tabs), text, page, margins);
}

bool removeTabPage(QTabWidget *tabs, int index, bool deletePage)
{
    if (!tabs || index < 0 || index >= tabPageCount(tabs))
        return false;
    // Page and container are fetched before removeTab, because afterwards the index belongs to the
    // next tab. removeTab itself deletes neither of them.
    QWidget *page = tabPageAt(tabs, index);
    QWidget *container = tabs->widget(index);
    tabs->removeTab(index);
    if (deletePage && page)
        page->deleteLater();
    // The container goes with the tab; a kept page is handed back to no parent.
    if (container && container != page) {
        // A kept page must leave the container before that is deleted, or it would be destroyed as
        // its child. From here on the caller owns it.
        if (!deletePage && page)
            page->setParent(nullptr);
        container->deleteLater();
    }
    return true;
}

void clearTabPages(QTabWidget *tabs)
{
    // Removing index 0 moves the other pages down, so the same index serves until none is left.
    while (tabPageCount(tabs) > 0)
        removeTabPage(tabs, 0, true);
}

int firstVisibleTabIndex(const QTabWidget *tabs)
{
    for (int i = 0; i < tabPageCount(tabs); ++i) {
        if (tabs->isTabVisible(i))
            return i;
    }
    return -1;
}

// Gives the base name with the number after the largest one in use on visible tabs: Axis 2 and
// Axis 5 lead to Axis 6, and the gap is not filled. Without a numbered tab the result ends in 1.
QString nextTabName(const QTabWidget *tabs, const QString &base)
{
    // Escaping lets a base name with characters such as brackets or dots match literally.
    const QRegularExpression pattern(QStringLiteral("%1\\s+(\\d+)").arg(QRegularExpression::escape(base)));
    int largest = 0;
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        const QRegularExpressionMatch match = pattern.match(tabs->tabText(i));
        bool ok = false;
        const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        // A number too large for an int fails to convert and is passed over.
        if (ok)
            largest = qMax(largest, number);
    }
    return QStringLiteral("%1 %2").arg(base).arg(largest + 1);
}

QString tabStyleSheet(const QTabWidget *tabs)
{
    // The bar's transparent background is its palette's button colour too, which the style paints the tabs
    // that are not current with: they get the application's button colour back, or they show as black boxes.
    QString sheet = QStringLiteral("QTabBar::tab:selected{ background-color: #%1; }"
                                   "QTabWidget::pane{ background-color: #%1; border: none;}"
                                   "QTabBar{background-color: transparent;}"
                                   "QTabBar::tab:!selected{ background-color: palette(button); }");
    // One rule a name: the pages' containers mostly share theirs, and a sheet that grew with each page would be
    // another sheet at every page added.
    QStringList names;
    for (int i = 0; tabs && i < tabPageCount(tabs); ++i) {
        if (QWidget *container = tabs->widget(i); container && !names.contains(container->objectName()))
            names.append(container->objectName());
    }
    for (const QString &name : qAsConst(names))
        sheet += QLatin1Char('#') + name + QStringLiteral("{background-color: #%1; border: none; }");
    // The colour goes in last, once the container rules have been added, so one replacement
    // reaches them all: 0xA0B4CE is written as #a0b4ce.
    return sheet.replace(QLatin1String("%1"), QString::number(tabColorOf(tabs), 16));
}

void applyTabStyle(QTabWidget *tabs)
{
    // A new sheet polishes the tabs and every page again once they were polished (shown, or an event loop ran):
    // the same one is not set again.
    const QString sheet = tabs ? tabStyleSheet(tabs) : QString();
    if (tabs && tabs->styleSheet() != sheet)
        tabs->setStyleSheet(sheet);
}
