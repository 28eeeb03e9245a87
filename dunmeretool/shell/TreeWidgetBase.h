#pragma once

#include <QTreeWidget>

// A tree widget with white grid lines around its rows and between its columns.
class TreeWidgetBase : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TreeWidgetBase(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
