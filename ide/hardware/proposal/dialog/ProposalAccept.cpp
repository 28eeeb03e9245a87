/*
 * Carries the confirmation of the dialog from the last edits to the return code. accept() reads
 * the tree, checks slots and names, re-plans, fills the result fields and has the plan analysed;
 * if issues remain, askInsufficientIoChoice() lets the user decide. The order matters, because
 * each step works on fields the previous one has just written. A failed check leaves the dialog
 * open, with a message that names the first problem found.
 */
#include "HardwareConfigProposalDialog.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/ops/HardwareConfigDocument.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Wraps a key without copying it, so it is meant for string literals, which outlive the lookup.
QLatin1String k(const char *key)
{
    return QLatin1String(key);
}

} // namespace

void HardwareConfigProposalDialog::accept()
{
    collectProposedSlotsFromTree();
    // Checked before the renumbering, which would move one of the two modules to a slot nobody chose.
    const QList<QPair<int, int>> conflicts = slotConflicts(m_proposedSlotChanges);
    // Each pair holds two positions in the list. For (0, 2) the message names the modules at
    // positions 0 and 2; further conflicts surface at the next attempt to confirm.
    if (!conflicts.isEmpty()) {
        const QJsonObject first = m_proposedSlotChanges.at(conflicts.first().first).toObject();
        const QJsonObject later = m_proposedSlotChanges.at(conflicts.first().second).toObject();
        showMessage(ModernMessageBox::Warning, this, tr("Invalid Hardware Configuration"),
                    tr("Slot %1 holds two proposed modules, %2 and %3. Delete one of them before confirming.")
                        .arg(jsonInt(first.value(k("slot")), 0))
                        .arg(first.value(k("module")).toString().trimmed(),
                             later.value(k("module")).toString().trimmed()));
        return;
    }
    normalizeProposedSlots();

    const QSet<QString> allowed(m_expansionModules.begin(), m_expansionModules.end());
    // Starts with the installed modules and grows with each accepted change, so one lookup finds
    // clashes with both. Entries without a positive slot number take no place.
    QSet<int> occupied;
    for (const QJsonValue &value : m_existingSlots) {
        const int slot = jsonInt(value.toObject().value(k("slot")), 0);
        if (slot > 0)
            occupied.insert(slot);
    }
    QJsonArray validated;
    for (const QJsonValue &value : m_proposedSlotChanges) {
        const QJsonObject change = value.toObject();
        const int slot = jsonInt(change.value(k("slot")), 0);
        const QString module = change.value(k("module")).toString().trimmed();
        QString problem;
        // The first matching test gives the message. With m_maxSlots 4, slot 5 is reported as out
        // of range even if its module is unknown as well.
        if (slot < 1 || slot > m_maxSlots)
            problem = tr("Slot %1 is out of range (1..%2).").arg(slot).arg(m_maxSlots);
        else if (occupied.contains(slot))
            problem = tr("Duplicate slot %1.").arg(slot);
        else if (module.isEmpty() || !allowed.contains(module))
            problem = tr("Module %1 is not in the current PLC hardware catalog.").arg(module);
        if (!problem.isEmpty()) {
            showMessage(ModernMessageBox::Warning, this, tr("Invalid Hardware Configuration"), problem);
            return;
        }
        occupied.insert(slot);
        // Rebuilt from two keys, with the module name trimmed, so other keys of the change don't
        // get into the result.
        validated.append(QJsonObject{{k("slot"), slot}, {k("module"), module}});
    }
    m_proposedSlots = validated;

    QString message;
    if (!validateVariableNames(&message)) {
        showMessage(ModernMessageBox::Warning, this, tr("Invalid Variable Name"), message);
        return;
    }

    // The re-plan takes in the last edits but adds no module of its own: what is confirmed is the
    // hardware the user has seen (a module just deleted would otherwise come back unseen).
    m_replanTimer->stop();
    m_suppressAutoAddModule = true;
    replanProposal();
    m_suppressAutoAddModule = false;

    // Copied after the re-plan, since that is what brings the mappings up to date with the last
    // edits.
    m_resultMappings = m_currentMappings;
    m_userVariables = collectUserVariables();
    m_proposedSlots = proposedSlotModules(m_proposedSlotChanges);

    if (!m_proposeResult.isEmpty()) {
        // Works on a copy: the new mappings replace the proposed ones, while skipped requirements,
        // diagnostics and usage figures still come from the original result.
        QJsonObject planned = m_proposeResult;
        planned.insert(k("requirement_mappings"), m_resultMappings);
        const AllocationIssueReport report = analyzeAllocationIssues(planned);
        if (report.hasIssues) {
            switch (askInsufficientIoChoice(this, report.userText)) {
            case ResolveManually:
                // The dialog stays open. The result fields are already filled, but the next
                // confirmation writes them again.
                return;
            case ContinueWithAi:
                m_refineAnalysis = report.aiText;
                // Ends the run with code 2. The return is needed, because done() comes back and
                // the code would otherwise reach QDialog::accept().
                done(2);
                return;
            case ContinueAnyway:
                m_continuedAnyway = true;
                m_issueSummary = report.userText;
                // Leaves just the switch, so the confirmation runs on to QDialog::accept() and
                // code 1.
                break;
            }
        }
    }
    QDialog::accept();
}

// Blocks until the user has answered. The answer travels in the captured variable, not in the
// return code of exec(), which couldn't tell the two accepting buttons apart.
HardwareConfigProposalDialog::InsufficientIoChoice HardwareConfigProposalDialog::askInsufficientIoChoice(QWidget *parent,
                                                                                                         const QString &userText)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("insufficientIoDialog"));
    dialog.setWindowTitle(tr("Insufficient IO Allocation"));
    dialog.setMinimumWidth(520);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto *intro = new QLabel(&dialog);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    intro->setText(tr("The current hardware configuration cannot fully satisfy all IO requirements. Review the issues "
                      "below and choose how to proceed:"));
    layout->addWidget(intro);
    auto *issues = new QPlainTextEdit(&dialog);
    issues->setObjectName(QStringLiteral("issueText"));
    issues->setReadOnly(true);
    // Set as plain text, so markup inside a variable name is displayed literally.
    issues->setPlainText(userText);
    issues->setMinimumHeight(160);
    layout->addWidget(issues, 1);

    // Stands when the box is closed by Escape or the window frame, as no button handler runs then.
    InsufficientIoChoice choice = ResolveManually;
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *manual = buttons->addButton(tr("Resolve Manually"), QDialogButtonBox::RejectRole);
    manual->setObjectName(QStringLiteral("resolveManuallyButton"));
    manual->setToolTip(tr("Stay in this dialog to manually add or change expansion modules, then confirm again."));
    QPushButton *withAi = buttons->addButton(tr("Continue with AI"), QDialogButtonBox::ActionRole);
    withAi->setObjectName(QStringLiteral("continueWithAiButton"));
    withAi->setToolTip(tr("Send the issue summary back to the AI to replan slots[] and propose again."));
    QPushButton *anyway = buttons->addButton(tr("Continue Anyway"), QDialogButtonBox::AcceptRole);
    anyway->setObjectName(QStringLiteral("continueAnywayButton"));
    anyway->setToolTip(tr("Apply the current hardware plan. Variables without a matching physical channel will be "
                          "assigned addresses automatically based on the current project."));
    // Captures by reference work here because exec() below keeps both locals alive for as long as
    // a button can be clicked.
    QObject::connect(manual, &QPushButton::clicked, &dialog, [&] {
        choice = ResolveManually;
        dialog.reject();
    });
    QObject::connect(withAi, &QPushButton::clicked, &dialog, [&] {
        choice = ContinueWithAi;
        dialog.accept();
    });
    QObject::connect(anyway, &QPushButton::clicked, &dialog, [&] {
        choice = ContinueAnyway;
        dialog.accept();
    });
    layout->addWidget(buttons);
    dialog.exec();
    return choice;
}
