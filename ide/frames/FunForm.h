#pragma once

#include "IProgramEditor.h"

#include <plcmodel/PLCFun.h>

#include <QHash>
#include <QIcon>
#include <QList>
#include <QWidget>

class FunTree;
class QLineEdit;
class QToolButton;
class QTreeWidgetItem;

// One page of the function palette: a search line over a tree of catalogue
// entries grouped by category. Linked pages share one search text and show
// the matches of all of them.
class FunForm : public QWidget
{
    Q_OBJECT
public:
    explicit FunForm(QWidget *parent = nullptr);

    void setLinkedForms(const QList<FunForm *> &forms) { linkedForms = forms; }
    void setSearchText(const QString &text);
    FunTree *funTree() const { return m_tree; }
    QLineEdit *searchField() const { return m_search; }

    QList<InstructionDef *> entries;
    // The project's own blocks, listed above the catalogue's groups.
    QList<PaletteBlock> blocks;
    QString iconPath;
    QString pageLabel;
    QList<FunForm *> linkedForms;

public slots:
    void on_lineEditSearch_textChanged(const QString &text);
    void updatTree();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillAllEntries();
    void fillMatchingEntries(const QString &lowerText);
    void refreshClearButton();
    QTreeWidgetItem *entryItem(InstructionDef *def, const QString &icon) const;
    QTreeWidgetItem *blockItem(const PaletteBlock &block, const QString &icon) const;
    // An icon made from an SVG file parses the file: the page makes each once for all its rows.
    QIcon iconOf(const QString &path) const;

    QLineEdit *m_search = nullptr;
    mutable QHash<QString, QIcon> m_icons;
    QToolButton *m_toolButton = nullptr;
    FunTree *m_tree = nullptr;
};
