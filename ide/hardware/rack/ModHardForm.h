#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// The header strip of a rack position: slot number and, while monitored, the run state icon.
class ModHardForm : public QWidget
{
    Q_OBJECT
public:
    explicit ModHardForm(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The state a module of a simulated PLC shows: the simulator reports no module's own state.
    static constexpr int SimulatedState = 4;
    int state = 0;
    bool iconShown = false;
    QRect iconRect() const { return m_iconRect; }
    static QString stateIconFile(int state);
    static QString stateName(int state);
    // What a monitored module's state means, for its tip: "Miss: no module answers in this slot".
    static QString stateDescription(int state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QString m_text;
    QRect m_iconRect;
};
