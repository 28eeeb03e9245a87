#pragma once

// Presentation shared by the connection and tag editors: the caption of a
// required field, the mark of a refused field and the warning box.

#include <tavrel/TavrelExport.h>

#include <QString>

#include <functional>

class QFormLayout;
class QLabel;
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

// Replaces the modal warning box, so that a test reads the text instead of
// blocking on the box; an empty handler restores the box. Returns the old one.
using HmiEditWarningHandler = std::function<void(QWidget *parent, const QString &text)>;
TAVREL_EXPORT HmiEditWarningHandler hmiSetEditWarningHandler(HmiEditWarningHandler handler);
