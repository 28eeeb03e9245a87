#pragma once

#include "UserFunc_Element.h"

#include <QStringList>
#include <QWidget>

class LDEditbaseForm;
class PLC;
class QLineEdit;
class QListWidget;
class QPushButton;

// The in-place editor of one call box pin's operand: a line edit, a "..."
// button and a completion list of fitting variables and enumeration members.
// Return, Enter and Escape typed into it or its list end the edit, and so does
// its focus moving to any other widget; every other widget keeps its keys.
class UserFunc_VarEdit : public QWidget
{
    Q_OBJECT
public:
    UserFunc_VarEdit(LDEditbaseForm *network, const PortPtr &pin, QWidget *parent = nullptr);
    ~UserFunc_VarEdit() override;

    QLineEdit *lineEdit() const { return m_edit; }
    QListWidget *popup() const { return m_popup; }
    PortPtr pin() const { return m_pin; }
    QString textAtOpening() const { return m_opening; }
    const QStringList &candidates() const { return m_candidates; }
    bool isCommitted() const { return m_committed; }
    bool isCancelled() const { return m_cancelled; }
    // The candidates that contain the typed text, shown below the line edit.
    void updateCompletions();
    // The "..." button: the pin's variable from the variable picker.
    void openVariablePicker();

signals:
    void focusLost();

public slots:
    void adjustSize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCandidates(PLC *plc);
    bool handlePopupKey(QObject *watched, QKeyEvent *key);
    bool typedForThisEdit(QObject *watched) const;
    bool focusLeavesTheEdit(QObject *watched, QEvent *event) const;

    QLineEdit *m_edit = nullptr;
    QPushButton *m_button = nullptr;
    PortPtr m_pin;
    LDEditbaseForm *m_network = nullptr;
    QString m_opening;
    QListWidget *m_popup = nullptr;
    QStringList m_candidates;
    bool m_committed = false;
    bool m_cancelled = false;
};
