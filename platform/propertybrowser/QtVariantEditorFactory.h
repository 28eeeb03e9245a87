#pragma once

#include <QObject>

class QtProperty;
class QWidget;

// Makes the editor of a property's row: a check box for bool, a spin box
// within "minimum" and "maximum" for int and double, a line edit for text, a
// drop-down list for an enumeration (its index is the value) and a colour
// swatch with a chooser for colours. An edit sets the value in the manager
// at once; a value set elsewhere shows in the editor. Null for types
// without an editor (the row shows the value as text).
class QtVariantEditorFactory : public QObject
{
    Q_OBJECT
public:
    explicit QtVariantEditorFactory(QObject *parent = nullptr);
    ~QtVariantEditorFactory() override;

    QWidget *createEditor(QtProperty *property, QWidget *parent);
};
