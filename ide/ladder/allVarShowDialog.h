/*
 * Declares the variable picker of a call box pin. The caller constructs it, supplies the POU
 * variables, required type and home PLC, and reads resultText() once the dialog was accepted. The
 * tree itself is the model: row type and class are stored as item data, and the filter texts
 * decide which rows show.
 */
#pragma once

#include <plcmodel/PLC_Var.h>

#include <QDialog>
#include <QMap>

#include <vector>

class ProjectMag;
class QComboBox;
class QDialogButtonBox;
class QTreeWidget;
class QTreeWidgetItem;

// "Variable list": the variable of one call box pin, picked from the
// variables of every PLC of the project and the edited POU's interface,
// filtered by PLC, POU, variable class and data type.
class allVarShowDialog : public QDialog
{
    Q_OBJECT
public:
    // Stored on each row as an int, and decides how applyFilter() treats it.
    enum ItemType { PlcItem = 0, PlcVariableItem = 1, PouItem = 2, ClassGroupItem = 3, LocalVariableItem = 4 };
    // The values index the group captions and match the numbers in the filter's class table, so
    // they have to change together.
    enum VarAttribute { InputClass = 0, OutputClass = 1, InOutClass = 2, StaticClass = 3, TempClass = 4 };

    explicit allVarShowDialog(ProjectMag *project, QWidget *parent = nullptr);
    ~allVarShowDialog() override;

    void setRequiredType(const QString &typeText);
    // POU full path ("PLC/.../name") to its interface variables.
    void addPouVariables(const QMap<QString, std::vector<PLC_VAR_PTR>> &pous);
    void setHomePlc(const QString &plcName);
    QString resultText() const;
    QTreeWidget *tree() const { return treeWidget; }

public slots:
    void accept() override;
    void on_comboBoxPLClist_currentTextChanged(const QString &text);
    void on_comboBox_FB_currentTextChanged(const QString &text);
    void on_comboBox_Property_currentTextChanged(const QString &text);
    void on_comboBox_currentIndexChanged(int index);
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);

private:
    void applyFilter();
    bool typeVisible(const QTreeWidgetItem *item) const;
    void choose(QTreeWidgetItem *item);

    QComboBox *comboBoxPLClist = nullptr;
    QComboBox *comboBox_FB = nullptr;
    QComboBox *comboBox_Property = nullptr;
    QComboBox *comboBox = nullptr;
    QTreeWidget *treeWidget = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // The POU filter spells its wildcard "ALL", the others "All"; the comparisons are
    // case-sensitive.
    QString m_plcFilter = QStringLiteral("All");
    QString m_typeFilter = QStringLiteral("All");
    QString m_classFilter = QStringLiteral("All");
    QString m_pouFilter = QStringLiteral("ALL");
    QString m_requiredType;
    QString m_homePlc;
    QString m_resultPlc;
    QString m_resultName;
    bool m_resultLocal = false;
    // PLC rows by name; the tree owns them.
    QMap<QString, QTreeWidgetItem *> m_plcItems;
};

// Needed so that QVariant can carry these enums in item data.
Q_DECLARE_METATYPE(allVarShowDialog::ItemType)
Q_DECLARE_METATYPE(allVarShowDialog::VarAttribute)
