#pragma once

#include <QHeaderView>

// A horizontal table header that takes no clicks: a press or release on a
// section neither selects, sorts nor resizes anything.
class CustomHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit CustomHeaderView(QWidget *parent = nullptr) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
