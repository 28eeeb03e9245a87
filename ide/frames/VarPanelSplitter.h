#pragma once

#include <QSplitter>
#include <QSplitterHandle>
#include <QToolButton>

// The small arrow button on the handle between a block's variable table and
// its program: up while the table is open, down while it is collapsed.
class VarPanelToggleButton : public QToolButton
{
    Q_OBJECT
public:
    explicit VarPanelToggleButton(QWidget *parent = nullptr);

    bool expanded = true;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

class VarPanelSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    VarPanelSplitterHandle(Qt::Orientation orientation, QSplitter *parent);

    void setExpanded(bool expanded);

    VarPanelToggleButton *toggleButton = nullptr;

signals:
    void toggleRequested();

public slots:
    void onToggleButtonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The vertical splitter between a variable table and the program below it.
// It never sizes its panes itself: its owner answers varPanelToggleRequested
// and reports the outcome with setPanelExpanded.
class VarPanelSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit VarPanelSplitter(QWidget *parent = nullptr);

    // Role 1 gives the handle before the widget the toggle button.
    QSplitterHandle *addPanelWidget(QWidget *widget, int role);
    void setPanelExpanded(bool expanded);
    bool isPanelExpanded() const { return panelExpanded; }
    VarPanelSplitterHandle *toggleHandleWidget() const { return toggleHandle; }
    QToolButton *toggleButton() const { return toggleHandle ? toggleHandle->toggleButton : nullptr; }

signals:
    void varPanelToggleRequested();

protected:
    QSplitterHandle *createHandle() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void raiseToggleHandle();

    int pendingHandleRole = 0;
    QSplitterHandle *lastHandle = nullptr;
    bool panelExpanded = true;
    VarPanelSplitterHandle *toggleHandle = nullptr;
};
