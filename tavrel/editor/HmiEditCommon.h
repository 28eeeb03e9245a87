#pragma once

// Presentation shared by the designer's editors: the caption of a required
// field, the mark of a refused field, the warning box and the number boxes.

#include <tavrel/TavrelExport.h>

#include <QString>

#include <functional>

class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QSpinBox;
class QWidget;

TAVREL_EXPORT QLabel *hmiRequiredFieldLabel(const QString &caption, QWidget *parent);
TAVREL_EXPORT QString hmiInvalidFieldStyle();
// Marks the field as refused, or clears the mark.
TAVREL_EXPORT void hmiMarkInvalidField(QWidget *field, bool invalid);
TAVREL_EXPORT void hmiEditWarning(QWidget *parent, const QString &text);
// Marks the field, gives it the focus and shows the message; returns false.
TAVREL_EXPORT bool hmiRefuseField(QWidget *dialog, QWidget *field, const QString &message);
// Shows or hides a form row's field together with its caption.
TAVREL_EXPORT void hmiSetFormRowShown(QFormLayout *form, QWidget *field, bool shown);

// A number box filled with the number it gives back while it shows what it showed once filled, also where it
// could not show that number (past its range or its digits: a DINT's lowest, 0.0005 in a box of three digits): an
// OK on a dialog whose box was not set writes the number as it was. Set, the box gives what it shows.
TAVREL_EXPORT void hmiFillNumberBox(QDoubleSpinBox *box, double value);
TAVREL_EXPORT void hmiFillNumberBox(QSpinBox *box, int value);
TAVREL_EXPORT double hmiNumberBoxValue(const QDoubleSpinBox *box);
TAVREL_EXPORT int hmiNumberBoxValue(const QSpinBox *box);
TAVREL_EXPORT bool hmiNumberBoxLeftAsFilled(const QDoubleSpinBox *box);
// Shows value as itself: the box offers lowest..highest, widened to take in a number the project already holds.
TAVREL_EXPORT void hmiShowNumberWithin(QSpinBox *box, int value, int lowest, int highest);

// Replaces the modal warning box, so that a test reads the text instead of
// blocking on the box; an empty handler restores the box. Returns the old one.
using HmiEditWarningHandler = std::function<void(QWidget *parent, const QString &text)>;
TAVREL_EXPORT HmiEditWarningHandler hmiSetEditWarningHandler(HmiEditWarningHandler handler);
