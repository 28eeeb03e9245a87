#pragma once

#include <agent/context/rules/ProjectRules.h>

#include <QFrame>
#include <QPointer>

class AiAgentSettings;
class QLabel;
class QPushButton;

// The chat's line on the open project's rules for the assistant: which are in
// force, or that the project brings rules that are not used until the user
// accepts them ("Accept rules", after a question naming the files and their
// digest). Hidden when the project has none or they are not mounted at all.
class ChartProjectRulesBar : public QFrame
{
    Q_OBJECT
public:
    explicit ChartProjectRulesBar(QWidget *parent = nullptr);

    // Reads the rules of the project folder again and shows their state.
    void refresh(const QString &projectFolder, AiAgentSettings *settings);

private:
    void onAccept();

    QLabel *m_text = nullptr;
    QPushButton *m_accept = nullptr;
    QPointer<AiAgentSettings> m_settings;
    ProjectRules m_rules;
};
