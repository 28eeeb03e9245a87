#pragma once

#include <QString>

#include <functional>

class QTableWidget;

// The id rule of every HMI project item: not empty, and made only of
// letters, digits (Unicode counts) and '_'. Nothing is trimmed.
bool isValidHmiId(const QString &id);

// The longest screen id in UTF-8 bytes: its file "<id>.json" and the save's
// temporary ".<id>.json.part-<16 hex digits>" beside it must fit the 255
// bytes a file name may have.
constexpr int kMaxScreenIdBytes = 227;

// Why a screen id cannot be taken ("Invalid screen id.", too long); empty when it can.
QString hmiScreenIdFault(const QString &id);

// A component type that stands for one of the built-in scene drawings.
bool isBuiltinSceneType(const QString &type);

// A fresh id for a new item: the base when it is a valid id, else the
// kind's prefix; then the first of stem, stem_2, stem_3, ... not in use.
QString hmiFreshId(const QString &base, const QString &prefix, const std::function<bool(const QString &)> &inUse);

// The text of column 0 of the table's current row; empty without one.
QString selectedRowId(const QTableWidget *table);
