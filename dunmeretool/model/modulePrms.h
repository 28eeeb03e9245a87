#pragma once

#include "ValueItem.h"

#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPoint;

// One parameter of a module type, with the editor row its page builds for it.
class modulePrms : public QObject
{
    Q_OBJECT
public:
    explicit modulePrms(QObject *parent = nullptr);

    int editorKind = 0;  // 0 spin box, 1 combo box
    QString name;        // shown, translated
    QString sourceName;  // the catalogue's name, key of the language files
    QString valueTarget;
    QString dataType;
    int minimum = 0;
    int maximum = 0;
    int defaultValue = 0;
    QList<ValueItem> items;
    int value = 0;
    QPointer<QWidget> editor;
    QPointer<QLabel> label;

    // Shows v without touching value or the label.
    void setEditorValue(int v);

public slots:
    void showContextMenu(const QPoint &position);
    void defaultValuetriggered(bool checked = false);
    void valueChanged(int changed);

private:
    int comboIndexOfValue(int v) const;
};
