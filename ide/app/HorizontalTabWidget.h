#pragma once

#include <QMargins>
#include <QProxyStyle>
#include <QTabBar>
#include <QTabWidget>

class QLineEdit;
class QPushButton;

// Tabs on the west side drawn wide, with horizontal labels.
class HorizontalTabStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};

// The tab bar of HorizontalTabWidget: optionally ends with an add tab
// covered by a " New" button, and renames a tab in place on double click.
class HorizontalTabar : public QTabBar
{
    Q_OBJECT
public:
    explicit HorizontalTabar(QWidget *parent = nullptr);
    ~HorizontalTabar() override;

    void setupTabBarExtras(bool addTab, bool rename);
    QPushButton *addButton() const { return m_addButton; }
    QWidget *tabContainer() const { return m_tabContainer; }
    QLineEdit *renameEdit() const { return m_renameEdit; }
    void centerAddTabButtonContent();
    // Places the add button over the add tab; called while the tab is painted.
    void placeAddTab(const QRect &tabRect);

signals:
    void sigtabNameChanged(int nIndex, const QString &nameNew, const QString &nameOld);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void commitRename();
    void styleAddTabButton(int paddingLeft);

    QLineEdit *m_renameEdit = nullptr;
    QPushButton *m_addButton = nullptr;
    QWidget *m_tabContainer = nullptr;
};

// A tab widget whose pages sit in containers; every change of the current
// tab is broadcast (message 4) so the navigation history can record it.
class HorizontalTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit HorizontalTabWidget(QWidget *parent = nullptr);
    const int tabColor = 0xA0B4CE;

public slots:
    void onCurrentChanged(int index);
};

Q_DECLARE_METATYPE(HorizontalTabWidget *)

// Page operations; pages are counted and indexed without the add tab.
void enableTabBarExtras(QTabWidget *tabs, bool addTab, bool rename);
QPushButton *tabAddButton(const QTabWidget *tabs);
int tabPageCount(const QTabWidget *tabs);
QWidget *tabPageAt(const QTabWidget *tabs, int index);
int indexOfTabPage(const QTabWidget *tabs, const QWidget *page);
QWidget *currentTabPage(const QTabWidget *tabs);
void setCurrentTabPage(QTabWidget *tabs, QWidget *page);
QString tabPageText(const QTabWidget *tabs, const QWidget *page);
int insertTabPage(QTabWidget *tabs, int index, const QString &text, QWidget *page,
                  const QMargins &margins = QMargins());
int appendTabPage(QTabWidget *tabs, const QString &text, QWidget *page, const QMargins &margins = QMargins());
bool removeTabPage(QTabWidget *tabs, int index, bool deletePage);
void clearTabPages(QTabWidget *tabs);
int firstVisibleTabIndex(const QTabWidget *tabs);
QString nextTabName(const QTabWidget *tabs, const QString &base);
QString tabStyleSheet(const QTabWidget *tabs);
void applyTabStyle(QTabWidget *tabs);
