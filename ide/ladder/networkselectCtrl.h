#pragma once

#include <QWidget>

class LDEditbaseForm;
class QCheckBox;
class QTableWidget;
class QTableWidgetItem;
class ldeditsForm;

// "Network Manager": a pop-up table of the program's networks with their
// fold, lock and exclude-from-build states, a column at a time or one by one.
class networkselectCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit networkselectCtrl(ldeditsForm *editor);
    ~networkselectCtrl() override;

    QSize sizeHint() const override { return QSize(300, 220); }
    void reload();
    Qt::CheckState columnState(int column) const;
    void updateSummaryBoxes();
    void toggleColumn(int column);
    static QString rowText(const LDEditbaseForm *network);

    QTableWidget *table() const { return tableWidget; }
    QCheckBox *summaryBox(int column) const;

public slots:
    void on_tableWidget_itemChanged(QTableWidgetItem *item);
    void on_tableWidget_cellDoubleClicked(int row, int column);

protected:
    void showEvent(QShowEvent *event) override;

private:
    LDEditbaseForm *networkOfRow(int row) const;
    void applyCell(LDEditbaseForm *network, int column, bool checked);

    ldeditsForm *m_editor = nullptr;
    bool m_updating = false;
    QTableWidget *tableWidget = nullptr;
    QCheckBox *checkBoxFold = nullptr;
    QCheckBox *checkBoxLock = nullptr;
    QCheckBox *checkBoxUnbuild = nullptr;
};
