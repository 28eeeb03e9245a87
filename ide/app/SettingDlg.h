#pragma once

#include "Global_Param.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QTabWidget;
class QtVariantProperty;
struct GlobalParamItem;

// The application settings: one property grid per parameter group on a tab.
// The dialog edits a table of its own, loaded from the settings file; Apply
// stores it and passes the values that need no restart to the live table.
class SettingDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SettingDlg(QWidget *parent = nullptr);
    ~SettingDlg() override;

    const Global_Param &dialogTable() const { return m_param; }
    // The shown parameters with their properties, in the order they were made.
    const QList<QPair<GlobalParamItem *, QtVariantProperty *>> &properties() const { return m_properties; }
    QtVariantProperty *propertyOf(const QString &key) const;
    QTabWidget *tabWidget() const { return m_tabs; }

public slots:
    void on_btnOK_clicked();
    void on_btnApply_clicked();
    void on_btnDefault_clicked();
    void on_btnCannel_clicked();

private:
    void buildForm();
    void buildGrids();

    Global_Param m_param;
    QTabWidget *m_tabs = nullptr;
    QList<QPair<GlobalParamItem *, QtVariantProperty *>> m_properties;
};
