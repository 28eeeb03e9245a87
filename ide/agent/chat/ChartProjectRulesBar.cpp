/*
 * Shows whether a project's rules for the assistant are in force and lets the user accept them.
 * refresh gathers the rules, looks up whether their folder and digest were accepted, and sets the
 * text and button to match. A click on the button asks for confirmation, stores the acceptance and
 * calls refresh again, so the bar shows the stored state and not an assumed one.
 */
#include "ChartProjectRulesBar.h"

#include <agent/settings/AiAgentSettings.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QString fileList(const QStringList &files)
{
    return files.join(QStringLiteral(", "));
}

} // namespace

ChartProjectRulesBar::ChartProjectRulesBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("projectRulesBar"));
    setStyleSheet(QStringLiteral("#projectRulesBar { background: #f8fafc; border-top: 1px solid #e2e8f0; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("projectRulesText"));
    m_text->setWordWrap(true);
    m_accept = new QPushButton(tr("Accept rules"), this);
    m_accept->setObjectName(QStringLiteral("projectRulesAcceptButton"));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_accept, 0, Qt::AlignVCenter);
    connect(m_accept, &QPushButton::clicked, this, &ChartProjectRulesBar::onAccept);
    // Stays hidden until a refresh finds rules to show.
    hide();
}

void ChartProjectRulesBar::refresh(const QString &projectFolder, AiAgentSettings *settings)
{
    m_settings = settings;
    // Without settings, or with rule loading switched off, the rules stay empty and the bar hides.
    // Rules that are not empty thus imply that `settings` is set, so it is used below without
    // another check.
    m_rules = settings && settings->loadProjectRules() ? gatherProjectRules(projectFolder) : ProjectRules();
    if (m_rules.isEmpty()) {
        hide();
        return;
    }
    QString text;
    // Acceptance is looked up by folder and digest together, not by folder alone.
    const bool accepted = settings->projectRulesAccepted(m_rules.folder, m_rules.digest);
    if (accepted)
        text = tr("Project rules in force: %1.").arg(fileList(m_rules.files));
    else
        text = tr("This project brings rules for the assistant (%1). They are not used until you accept them.")
                   .arg(fileList(m_rules.files));
    if (!m_rules.cut.isEmpty())
        text += QLatin1Char(' ') + tr("Cut at %1 KB: %2.").arg(ProjectRules::maxFileBytes / 1024).arg(fileList(m_rules.cut));
    // `cut` and `left` are reported apart: the first names files over the limit for one file, the
    // second those beyond the limit for all of them.
    if (!m_rules.left.isEmpty())
        text += QLatin1Char(' ')
            + tr("Left out beyond %1 KB in all: %2.").arg(ProjectRules::maxTotalBytes / 1024).arg(fileList(m_rules.left));
    m_text->setText(text);
    m_accept->setVisible(!accepted);
    show();
}

void ChartProjectRulesBar::onAccept()
{
    // The settings are held by a QPointer, which turns null if they were destroyed after the last
    // refresh.
    if (!m_settings || m_rules.isEmpty())
        return;
    // Names the files and digest gathered by the last refresh, and the same digest is stored
    // below; nothing is read again between the question and the saving.
    const QString question =
        tr("Let the assistant follow the rules of the project %1?\n\n%2\n\nThey go into its instructions with every "
           "message of this project, also in Agent mode, where it changes the project with its tools.\n\nSHA-256 of the "
           "rules: %3\n\nA change to the rules needs a new acceptance.")
            .arg(m_rules.folder, m_rules.files.join(QLatin1Char('\n')), m_rules.digest);
    // No is the default button, so pressing Enter at once does not accept the rules.
    if (ModernMessageBox::question(this, tr("Accept project rules"), question, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!m_settings->acceptProjectRules(m_rules.folder, m_rules.digest))
        ModernMessageBox::warning(this, tr("Accept project rules"),
                                  tr("The acceptance could not be saved in the AI settings; the rules stay unused."),
                                  QMessageBox::Ok);
    // Runs after a failed save as well.
    refresh(m_rules.folder, m_settings);
}
