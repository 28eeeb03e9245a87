#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The looks of the conversation cards' buttons.
enum class ChartCardButtonLook {
    BlueOutline,
    Amber,
    PrimaryBlue,
    Green,
    GreenOutline,
    AmberOutline,
    GreyOutline,
    Orange,
    ReviewPrimary,
    ReviewSecondary,
};
QString chartCardButtonStyle(ChartCardButtonLook look);

// What the decision cards of the conversation share: a tinted frame with a
// title, a body and a row of buttons; one decision, after which the card
// locks itself. The pane locks the cards of earlier turns without a decision.
class ChartPickCard : public QFrame
{
    Q_OBJECT
public:
    // Fill, border and title colours of a card, and its spacing.
    struct Look
    {
        const char *fill;
        const char *border;
        const char *titleStyle;
        int spacing;
    };

    bool isInteractive() const { return m_interactive; }
    bool isFinished() const { return m_finished; }
    QWidget *buttonRow() const { return m_buttonRow; }

public slots:
    // Emits nothing.
    void lock();

protected:
    ChartPickCard(const QString &name, const Look &look, QWidget *parent);

    // A word-wrapped label appended below the ones before it.
    QLabel *addLabel(const QString &style, bool selectable);
    void addButtonRow();
    void beginSetUp(bool interactive);
    void clearButtons();
    // A button of the row, enabled when the card is interactive and `enabled`;
    // a click is passed on only while the card still waits for its decision.
    QPushButton *appendButton(const QString &text, const QString &value, ChartCardButtonLook look, bool enabled,
                              std::function<void()> onClick);
    // A button that finishes the card before it reports the decision.
    QPushButton *appendDecisionButton(const QString &text, const QString &value, ChartCardButtonLook look,
                                      std::function<void()> report);
    void closeButtonRow();
    bool acceptsClick() const { return m_interactive && !m_finished; }

    QLabel *m_title = nullptr;
    QVBoxLayout *m_layout = nullptr;

private:
    QWidget *m_buttonRow = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    bool m_interactive = false;
    bool m_finished = false;
};
