/*
 * Asks the two yes-or-no questions before a restore; both run through askYesNo, where an answer
 * other than Yes gives false.
 */
#include "ChartSessionBackupQuestions.h"

#include <foundation/widgets/ModernMessageBox.h>

#include <QCoreApplication>

namespace ChartSessionBackup {
namespace {

// Free functions have no translation context of their own, so a fixed one is named here; changing
// it would lose the translations filed under it.
QString tr(const char *source)
{
    return QCoreApplication::translate("ChartSessionBackup", source);
}

bool askYesNo(QWidget *parent, const QString &text)
{
    return ModernMessageBox::question(parent, tr("Restore"), text, QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace

bool confirmRestoreMismatch(QWidget *parent, const QString &details)
{
    QString text = tr("Detected that the current project is not the same as the backed-up project.\n"
                      "Continue restoring anyway?");
    // Blank details add nothing, so the question does not end in empty lines.
    if (!details.trimmed().isEmpty())
        text += QStringLiteral("\n\n") + details;
    return askYesNo(parent, text);
}

bool confirmAssistantRestore(QWidget *parent, const QString &turnLabel)
{
    // The label goes in after the translation, so the lookup always sees the same source text.
    return askYesNo(parent, tr("The AI assistant asks to restore the whole project to the backup taken before %1.\n"
                               "All changes made to the project since then are discarded.\n"
                               "Restore the project?")
                                .arg(turnLabel));
}

} // namespace ChartSessionBackup
