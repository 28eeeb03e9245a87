#pragma once

#include <QSet>
#include <QString>
#include <QVector>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

// One row of the shown property tree, as the next rebuild finds it again.
struct PropTreeRow
{
    QTreeWidgetItem *item = nullptr;
    QString section;
    QString label; // the span key of a span row
    QWidget *widget = nullptr;
    bool span = false;
};

// What one rebuild of the editor's property tree passes to its row
// operations: the section that takes the next rows is created lazily, so a
// section without rows never shows.
//
// Refilling walks the rows of the tree already shown: each row asks for its
// editor back by label and object name and only sets its value; a row that
// is not where the shown tree has it ends the refill, and the tree is then
// built anew.
struct PropTreeBuilder
{
    QTreeWidget *tree = nullptr;
    QSet<QString> *collapsed = nullptr;
    QString sectionKey;
    QString sectionTitle;
    QTreeWidgetItem *sectionItem = nullptr;
    QVector<PropTreeRow> rows;
    bool refilling = false;
    bool refillFailed = false;
    int cursor = 0;

    void setSection(const QString &key, const QString &title);
    void ensureSection();
    void addWidgetRow(const QString &label, QWidget *widget, int minimumHeight = 0);
    void addTextRow(const QString &label, const QString &value);
    void addSpanRow(QWidget *widget, const QString &key, int minimumHeight = 0);
    void applyExpandedState();
    // While refilling: the editor of the next row, which must carry this
    // label and hold a T of that object name; null when building.
    template<typename T>
    T *reuse(const QString &label, const QString &name)
    {
        QWidget *row = nextRow(label, false);
        if (!row)
            return nullptr;
        T *found = row->objectName() == name ? qobject_cast<T *>(row) : nullptr;
        if (!found)
            found = row->findChild<T *>(name);
        if (!found)
            refillFailed = true;
        return found;
    }
    // While refilling: whether the next row is the span row of this key.
    bool reuseSpan(const QString &key) { return nextRow(key, true) != nullptr; }
    // A refill that already failed makes no editors for the rows left.
    bool dead() const { return refilling && refillFailed; }
    bool refilled() const { return refilling && !refillFailed && cursor == rows.size(); }

private:
    QWidget *nextRow(const QString &label, bool span);
};

QString hmiEventLabel(const QString &event);
// Installed font families, sorted ignoring case, read once per process.
const QStringList &hmiFontFamilies();
