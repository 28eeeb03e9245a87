/*
 * Loads, saves and imports whole ladder programs for the editor. m_program does the reading and
 * writing, while the code here adds the variable panel's files, the messages and the refresh of
 * the view. A damaged file leaves its path in m_damagedPath, which save consults before it
 * overwrites that file. Imported IL lines become fragments, then networks, and are handed to
 * m_program last.
 */
#include "CallBoxRules.h"
#include "LDEditbaseForm.h"
#include "LDScene.h"
#include <ladder/doc/LadderIlImport.h>
#include <ladder/doc/LadderNetwork.h>
#include "LadderVarPanel.h"
#include <ladder/doc/NetworkFragment.h>
#include "SimpleCells.h"
#include "ldeditsForm.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <project/ProjectMag.h>
#include <foundation/xml/DomReader.h>

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <algorithm>

bool ldeditsForm::save(const QString &path, bool skipExcluded)
{
    // Just the damaged path itself is guarded; saving under another path goes straight on. While
    // errors are being collected no question is asked: the save is refused and a message is added
    // to the list.
    if (!m_damagedPath.isEmpty() && m_damagedPath == path) {
        // The file on disk is the user's only copy of what could not be read.
        if (m_collectErrors
            || ModernMessageBox::question(this, tr("File Save"),
                                          tr("The program file %1 could not be read when it was opened. Saving "
                                             "replaces it with the program shown here. Replace it?")
                                              .arg(path),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes) {
            if (m_collectErrors)
                m_collectedErrors << tr("The damaged program file %1 was kept; nothing was saved.").arg(path);
            return false;
        }
        // Consent is asked for once; later saves to this path go through without the question.
        m_damagedPath.clear();
    }
    if (m_panel) {
        const QFileInfo info(path);
        // The panel's files go first, and if they fail the program file is not touched. For
        // "a/main.v2.ld" they are given folder "a" and base name "main.v2".
        if (!m_panel->savePanelFiles(info.path(), info.completeBaseName()))
            return false;
    }
    if (m_program->writeFile(path, skipExcluded))
        return true;
    ModernMessageBox::warning(this, tr("File Open"), tr("Can't open: %1").arg(path),
                              QMessageBox::Yes | QMessageBox::No);
    return false;
}

void ldeditsForm::open(const QString &path)
{
    if (m_panel) {
        const QFileInfo info(path);
        m_panel->loadPanelFiles(info.path(), info.completeBaseName());
    }
    QString error;
    LadderProgram::FileRead read;
    {
        // The inner braces end the quiet phase right after the read, so the messages and the
        // refresh below run with the former setting.
        const QScopedValueRollback<bool> quiet(m_quietInserts, true);
        read = m_program->readFile(path, &error);
    }
    // A file that could not be opened does not change m_damagedPath.
    if (read == LadderProgram::FileRead::NotOpened) {
        ModernMessageBox::warning(this, tr("File Open"), tr("Can't open: %1").arg(path), QMessageBox::Yes);
        return;
    }
    if (read == LadderProgram::FileRead::Damaged) {
        keepDamagedFile(path);
        reportError(error);
        return;
    }
    showLoadedProgram();
    // A good load ends the guard, even one that was set for a different path.
    m_damagedPath.clear();
}

void ldeditsForm::keepDamagedFile(const QString &path)
{
    m_damagedPath = path;
    // Every save of the project writes into a copy of it: the project's inventory keeps the file there.
    if (ProjectMag *project = projectMag())
        project->inventory().markUnread(path);
}

bool ldeditsForm::loadProgram(const QDomElement &root, QString *error)
{
    {
        const QScopedValueRollback<bool> quiet(m_quietInserts, true);
        if (!m_program->load(root, error))
            return false;
    }
    showLoadedProgram();
    return true;
}

void ldeditsForm::showLoadedProgram()
{
    // Breakpoints are removed even if the new program is empty; the layout and the cursor need a
    // first network.
    removeBreakpoints();
    if (m_networks.isEmpty())
        return;
    updateNetLayout();
    selectNetworkCell(m_networks.first(), 0, 0, true);
}

// A record that cannot be read is skipped and the others are still shown; false tells that at
// least one is absent.
bool ldeditsForm::loadReviewNetworks(const QList<ReviewNetwork> &networks)
{
    // The networks built here are no cursor moves of the user.
    CursorMoveBlocker quiet;
    bool allRead = true;
    // The second pointer points into the caller's list, which stays unchanged during this method.
    QList<QPair<LDEditbaseForm *, const ReviewNetwork *>> loaded;
    for (const ReviewNetwork &record : networks) {
        QDomDocument document;
        if (!document.setContent(record.xml) || document.documentElement().isNull()) {
            allRead = false;
            continue;
        }
        LDEditbaseForm *network = newNetworkWidget();
        if (!network->loadXml(document.documentElement())) {
            // It was not inserted into the editor yet, so it has to be deleted here.
            delete network;
            allRead = false;
            continue;
        }
        insertNetworkForm(network, -1, true);
        loaded.append({network, &record});
    }
    // Inserting renumbers every network, so the names and marks come last.
    for (const auto &entry : loaded) {
        entry.first->setNetworkLabel(entry.second->name);
        entry.first->setReviewReadOnly(entry.second->title, entry.second->colour);
    }
    updateNetLayout();
    return allRead;
}

// ---- IL import

QList<NetworkFragment *> ldeditsForm::buildNetworksFromIl(const QStringList &lines)
{
    LadderIlImport import = m_program->ilImport();
    QList<NetworkFragment *> fragments = import.fragments(lines, !m_collectErrors);
    for (const QString &error : import.errors())
        reportError(error);
    // The test covers the whole collected list, so an error noted before this import discards the
    // result too. The fragments are deleted because the caller gets an empty list.
    if (m_collectErrors && !m_collectedErrors.isEmpty()) {
        qDeleteAll(fragments);
        return {};
    }
    return fragments;
}

QList<LadderNetwork *> ldeditsForm::networksOfLines(const QStringList &lines)
{
    if (lines.isEmpty()) {
        ModernMessageBox::critical(nullptr, tr("Import fail"), tr("The imported file is empty or formatted incorrectly"),
                                   QMessageBox::Ok);
        return {};
    }
    QList<LadderNetwork *> networks;
    for (NetworkFragment *fragment : buildNetworksFromIl(lines)) {
        // Shown as it loads: what the load refuses is told.
        LadderNetwork *network = newNetworkWidget()->network();
        network->loadFragment(fragment);
        // The fragments belong to this loop once buildNetworksFromIl returns them, and each has
        // done its work after the load.
        delete fragment;
        networks << network;
    }
    return networks;
}

QString ldeditsForm::setProgramLines(const QStringList &lines)
{
    const QList<LadderNetwork *> networks = networksOfLines(lines);
    // An import that yields no networks leaves the present program as it is.
    if (!networks.isEmpty())
        m_program->importNetworks(networks);
    return QString();
}

void ldeditsForm::appendProgramLines(const QStringList &lines)
{
    // The index lies just past the last network: with three networks, the new ones go in at 3.
    m_program->pasteNetworks(int(m_program->networks().size()), networksOfLines(lines));
}

int ldeditsForm::filledProgramParts() const
{
    // Networks without elements do not count: four networks, one of them empty, give 3.
    return int(std::count_if(m_program->networks().cbegin(), m_program->networks().cend(),
                             [](const LadderNetwork *network) { return !network->cells().elements.isEmpty(); }));
}
