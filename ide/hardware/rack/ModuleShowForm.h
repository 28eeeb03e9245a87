/*
 * Interface through which a rack can add, remove, replace and look up module widgets, by name or
 * by point, without knowing how the row is laid out.
 */
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

// The row of module widgets that a rack diagram shows.
class moduleshowform : public QWidget
{
    Q_OBJECT
public:
    explicit moduleshowform(QWidget *parent = nullptr) : QWidget(parent) {}

    virtual void addModuleWidget(QWidget *widget) = 0;
    virtual int removeModuleWidget(QWidget *widget) = 0;
    virtual void replaceModuleWidget(int index, QWidget *widget) = 0;
    virtual QWidget *findModuleWidget(const QString &objectName) = 0;
    virtual QWidget *moduleWidgetAt(const QPoint &point) = 0;
};
