#pragma once

class QLabel;
class QString;
class QWidget;

// The strip above the designer's pages and each screen editor that says why the HMI is read-only;
// hidden while it may be edited.
QLabel *hmiReadOnlyBanner(QWidget *parent);
// Shows text in the banner, or hides it for an empty text.
void hmiShowInBanner(QLabel *banner, const QString &text);
