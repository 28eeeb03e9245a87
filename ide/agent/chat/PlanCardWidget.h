#pragma once

#include <QFrame>
#include <QVector>

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// An execution plan waiting for the user: its steps with check boxes, a field
// for revision notes, and Revise plan / Start / Cancel. One decision, then
// the card locks itself; a finished card shows the plan read-only.
class PlanCardWidget : public QFrame
{
    Q_OBJECT
public:
    explicit PlanCardWidget(QWidget *parent = nullptr);

    void setPlan(const QString &planText, bool interactive);
    // Called when the conversation's width changes.
    void fitToWidth(int width);
    bool isInteractive() const { return m_interactive; }
    bool isFinished() const { return m_finished; }

    QSize sizeHint() const override;

public slots:
    // Finishes the card without a decision; emits nothing.
    void lock();

signals:
    // The 0-based positions of the checked steps, never empty.
    void confirmed(const QVector<int> &selectedStepIndices);
    void cancelled();
    void reviseRequested(const QString &feedback);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onStartClicked();
    void onCancelClicked();
    void onReviseClicked();
    void onStepItemChanged(QListWidgetItem *item);
    void onFeedbackChanged();

private:
    void clearContent();
    void addInteractiveSteps(const QString &planText);
    void addReadOnlySteps(const QString &planText);
    void addDecisionControls();
    void updateButtonStates();
    QVector<int> selectedSteps() const;
    void fitStepList(int width);
    void fitToOwnWidth();

    QListWidget *m_stepList = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_revise = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_interactive = false;
    bool m_finished = false;
};
