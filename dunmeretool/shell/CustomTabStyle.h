#pragma once

#include <QProxyStyle>

class QStyleOptionTab;

// Paints the tabs of the page tab bar as coloured rounded tabs of 100 x 30.
class CustomTabStyle : public QProxyStyle
{
public:
    CustomTabStyle();
    ~CustomTabStyle() override;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
};

void drawTabLabel(const QStyleOptionTab *tab, QPainter *painter, const QFont &font);
