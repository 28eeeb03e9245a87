#include "WindowStyles.h"

QString mainWindowStyleSheet()
{
    const QString window = QStringLiteral("%1 { border: 1px solid %2; background-color: %3; }")
                               .arg(QStringLiteral("QMainWindow"), QStringLiteral("#B0C4DE"), QStringLiteral("#F5F5F5"));
    const QString menus =
        QStringLiteral("QMenu{background-color:%1;border:1px solid %2;padding:4px 0;}"
                       "QMenu::item{color:#222222;background-color:transparent;padding:6px 28px;}"
                       "QMenu::item:selected,QMenu::item:hover{background-color:%3;color:#FFFFFF;}"
                       "QMenuBar{background-color:%4;color:#FFFFFF;}"
                       "QMenuBar::item{background-color:transparent;color:#FFFFFF;padding:4px 10px;}"
                       "QMenuBar::item:selected,QMenuBar::item:hover{background-color:%3;color:#FFFFFF;}")
            .arg(QStringLiteral("#F5F5F5"), QStringLiteral("#B0C4DE"), QStringLiteral("#2F7CF6"), QStringLiteral("#004098"));
    return window + menus;
}

QString bandButtonStyleSheet()
{
    return QStringLiteral("QPushButton{color:white; background-color:transparent;}"
                          "QPushButton:hover{background-color: %1;}")
        .arg(QStringLiteral("#2F7CF6"));
}

QString moduleTreeStyleSheet()
{
    return QStringLiteral("QTreeView::item:hover{    background:rgba(255, 255, 255, 100);color:black;}"
                          "QTreeView::item:selected{    border-color: %1;    background:%2;    color:white;}")
        .arg(QStringLiteral("#B0C4DE"), QStringLiteral("#2F7CF6"));
}

QString pageGroupStyleSheet()
{
    return QStringLiteral("QGroupBox#groupBox_3{border:none; margin-top: 3ex;}"
                          "QGroupBox::title#groupBox_3{subcontrol-origin: margin;subcontrol-position: top center;"
                          "padding: 2 40px;font-size: 18px;font-weight: bold;background:%1;color:white;}")
        .arg(QStringLiteral("#004098"));
}

Qt::Edges frameEdgesAt(const QPoint &point, const QSize &size)
{
    constexpr int border = 8;
    const int x = point.x();
    const int y = point.y();
    Qt::Edges edges;
    if (x >= 0 && x < border)
        edges |= Qt::LeftEdge;
    if (x > size.width() - border && x <= size.width())
        edges |= Qt::RightEdge;
    if (y >= 0 && y < border)
        edges |= Qt::TopEdge;
    if (y > size.height() - border && y <= size.height())
        edges |= Qt::BottomEdge;
    return edges;
}
