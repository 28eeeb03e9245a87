#pragma once

#include <QProxyStyle>

// Tabs on the West side with their labels drawn horizontally, 150 by 40.
class CustomTabStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CustomTabStyle() = default;
    ~CustomTabStyle() override = default;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};
