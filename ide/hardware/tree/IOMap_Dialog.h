#pragma once

#include <hardware/rack/ModuleData.h>

#include <QDialog>

#include <functional>

class ModuleFrame;
class PLC_Project;
class QTableWidget;
class QTableWidgetItem;

// Maps each channel of one module to a PLC operand; valid entries are written at once.
class IOMap_Dialog : public QDialog
{
    Q_OBJECT
public:
    enum Role { DataRole = Qt::UserRole, ErrorRole, IndexRole };

    IOMap_Dialog(PLC_Project *plc, ModuleFrame *module, QWidget *parent = nullptr);

    // Run when the window closes with every entry valid; false puts the module's
    // addresses of the opening back, after a warning with the text it gives.
    void setCommit(std::function<bool(QString *)> commit) { m_commit = std::move(commit); }
    QTableWidget *mapTable() const { return m_map; }
    QTableWidget *varTable() const { return m_vars; }
    static int elementCount(const ModuleDataPtr &item);

public slots:
    void on_tableWidget_iomap_itemChanged(QTableWidgetItem *item);
    void on_toolButton_clicked(bool checked);
    void on_pushButton_clr_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool mayClose();
    QString labelFor(const ModuleDataPtr &item, const QString &operand) const;
    void fillVariables();
    void fillMap();

    PLC_Project *m_plc;
    ModuleFrame *m_module;
    QTableWidget *m_map = nullptr;
    QTableWidget *m_vars = nullptr;
    QList<QStringList> m_opened;
    std::function<bool(QString *)> m_commit;
    bool m_closing = false;
};
