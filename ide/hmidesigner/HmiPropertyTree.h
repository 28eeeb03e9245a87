#pragma once

#include <QSet>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What one rebuild of the editor's property tree passes to its row
// operations: the section that takes the next rows is created lazily, so a
// section without rows never shows.
struct PropTreeBuilder
{
    QTreeWidget *tree = nullptr;
    QSet<QString> *collapsed = nullptr;
    QString sectionKey;
    QString sectionTitle;
    QTreeWidgetItem *sectionItem = nullptr;

    void setSection(const QString &key, const QString &title);
    void ensureSection();
    void addWidgetRow(const QString &label, QWidget *widget, int minimumHeight = 0);
    void addTextRow(const QString &label, const QString &value);
    void addSpanRow(QWidget *widget, int minimumHeight = 0);
    void applyExpandedState();
};

QString hmiEventLabel(const QString &event);
// Installed font families, sorted ignoring case, read once per process.
const QStringList &hmiFontFamilies();
