#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;
class TitleForm;

// A check list of module type names for the main window's add actions.
class ModuleChecklistDialog : public QDialog
{
    Q_OBJECT
public:
    void setModuleNames(const QStringList &names);
    QStringList checkedModuleNames() const;

protected:
    ModuleChecklistDialog(const QString &name, const QString &title, const QString &tip, QWidget *parent);

private slots:
    void on_pushButton_selectAll_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    void checkAll(bool checked);

    TitleForm *widgetTitle;
    QLabel *labelTip;
    QTableWidget *tableWidget;
};
