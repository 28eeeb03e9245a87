#pragma once

// Small widget factories shared by the property grid and the property
// dialogs. Every widget is made with a parent that owns it.

#include <tavrel/TavrelExport.h>
#include <tavrel/HmiTheme.h>

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

struct TAVREL_EXPORT HmiColorEditRow
{
    QWidget *widget = nullptr;
    QLabel *swatch = nullptr;
    QLineEdit *edit = nullptr;
    QToolButton *button = nullptr;
};

// A swatch, the colour text and a picker button. A theme token is shown as
// its colour but read back as the token while the text stays unedited.
TAVREL_EXPORT HmiColorEditRow hmiMakeColorEditRow(QWidget *parent, const QString &value, const HmiTheme &theme,
                                                  QWidget *pickerParent, const QString &editObjectName,
                                                  const QString &swatchObjectName, int swatchSize, int margin);
TAVREL_EXPORT QString hmiColorEditValue(const QLineEdit *edit);
// Shows another value in a row made by hmiMakeColorEditRow with the same theme.
TAVREL_EXPORT void hmiSetColorEditValue(QLineEdit *edit, const QString &value, const HmiTheme &theme);
TAVREL_EXPORT void hmiSyncColorSwatch(QLabel *swatch, const QString &colorText, const HmiTheme &theme);
TAVREL_EXPORT QToolButton *hmiMakePropIconButton(QWidget *parent, const QString &iconPath, const QString &toolTip);
// An editable picker whose typed text never becomes an item.
TAVREL_EXPORT QComboBox *hmiMakeVarCombo(QWidget *parent, const QStringList &items, const QString &current);
// Its items again: a blank one, the names, and the current text when no name is it.
TAVREL_EXPORT void hmiFillVarCombo(QComboBox *combo, const QStringList &items, const QString &current);
