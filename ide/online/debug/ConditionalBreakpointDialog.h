/*
 * Declares the dialog and the state behind it. Candidate variables are collected once in the
 * constructor, narrowed for the chosen data type, and matched against the text of a field when its
 * timer fires or when the completions are asked for directly.
 */
#pragma once

#include <frames/BreakpointEntry.h>
#include <plcmodel/PLC_Var.h>

#include <QDialog>
#include <QStringList>

#include <vector>

class PLC_Project;
class ProjectMag;
class QComboBox;
class QCompleter;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStringListModel;
class QTimer;

// Describes a conditional breakpoint: a variable compared with a value or
// another variable for one data type, and a hit count.
class ConditionalBreakpointDialog : public QDialog
{
    Q_OBJECT
public:
    ConditionalBreakpointDialog(PLC_Project *project, ProjectMag *projectMag, std::vector<PLC_VAR_PTR> localVars,
                                QWidget *parent = nullptr);

    // A new entry with the condition, data type, hit count and enabled fields filled.
    BreakpointEntry breakpointEntry() const;

    // The widgets stay the property of the dialog. Changing them from outside runs the same slots
    // as a user's input.
    QComboBox *dataTypeBox() const { return m_dataType; }
    QComboBox *operatorBox() const { return m_operator; }
    QLineEdit *conditionEdit() const { return m_conditionEdit; }
    QLineEdit *valueEdit() const { return m_valueEdit; }
    QSpinBox *hitCountBox() const { return m_hitCount; }
    // The completions of the fields for their current texts.
    QStringList conditionCompletions() const;
    // Computed straight from the current text, without waiting for the timer or opening the popup.
    QStringList valueCompletions() const;

private slots:
    void onDataTypeChanged(int index);
    void updateVariableCompletions();
    void onConditionEditTextChanged(const QString &text);
    void onConditionValueEditTextChanged(const QString &text);
    void updateConditionEditCompletions();
    void updateConditionValueEditCompletions();
    void onConditionCompletionActivated(const QString &completion);
    void onConditionValueCompletionActivated(const QString &completion);
    void onConditionPushButtonClicked() {}
    void onConditionValuePushButtonClicked() {}

private:
    void onOperatorChanged();
    void rebuildOperators(int kind);
    void setFieldsEnabled(bool on);
    int currentKind() const;
    QStringList variableCompletions(const QString &text, const std::vector<PLC_VAR_PTR> &candidates) const;

    // May be null; its variable lists are read in the constructor alone, so variables added later
    // are not offered.
    PLC_Project *m_project;
    ProjectMag *m_projectMag;
    std::vector<PLC_VAR_PTR> m_localVars;
    // System, global and local variables in this order, free of null pointers.
    std::vector<PLC_VAR_PTR> m_allCandidates;
    // The part of m_allCandidates that fits the current type; rebuilt by
    // updateVariableCompletions().
    std::vector<PLC_VAR_PTR> m_conditionCandidates;
    std::vector<PLC_VAR_PTR> m_valueCandidates;
    QComboBox *m_dataType = nullptr;
    QLineEdit *m_conditionEdit = nullptr;
    QPushButton *m_conditionButton = nullptr;
    QComboBox *m_operator = nullptr;
    QLineEdit *m_valueEdit = nullptr;
    QPushButton *m_valueButton = nullptr;
    QSpinBox *m_hitCount = nullptr;
    QCompleter *m_conditionCompleter = nullptr;
    QCompleter *m_valueCompleter = nullptr;
    QStringListModel *m_conditionModel = nullptr;
    QStringListModel *m_valueModel = nullptr;
    // One timer per field, so typing in one does not delay the completions of the other.
    QTimer *m_conditionTimer = nullptr;
    QTimer *m_valueTimer = nullptr;
};
