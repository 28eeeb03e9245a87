#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

// The ST editor's settings from the application parameter table.
QVariant stEditSetting(const char *key);
// A colour setting; a value that holds no colour gives an invalid colour.
QColor stEditColour(const char *key);
QColor stEditColour(const QString &key);
// The text without its "//" comment and its "(* ... *)" comments; an open "(*" cuts the rest.
QString stEditStripComments(const QString &text);
