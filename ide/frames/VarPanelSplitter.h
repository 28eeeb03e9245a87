#pragma once

#include <QSplitter>

class QToolButton;

// The vertical splitter of an editor with a variable panel above its content: the handle
// below the panel carries a button that asks to collapse or restore the panel.
class VarPanelSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit VarPanelSplitter(QWidget *parent = nullptr);
    // withToggle: the handle above this widget carries the panel button.
    void addPanelWidget(QWidget *widget, bool withToggle);
    void setPanelExpanded(bool expanded);
    bool isPanelExpanded() const { return m_expanded; }
    QToolButton *toggleButton() const { return m_button; }

signals:
    void varPanelToggleRequested();

protected:
    QSplitterHandle *createHandle() override;

private:
    bool m_nextWithToggle = false;
    bool m_expanded = true;
    QToolButton *m_button = nullptr;
};
