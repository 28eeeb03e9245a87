/*
 * Brings programs from outside into the device. An IL listing is cut into instruction lines by
 * csvProgramLines(), checked by import() and divided into Main and one block for each sub-program
 * label. Uploaded folders go through importUploadedFiles(), which either hands a project archive
 * to the project or loads blocks first and the configuration after them. import() asks its
 * questions before it touches the program, so leaving any of its dialogs changes no block.
 */
#include "ModbusNodeManager.h"
#include "PLC_Project.h"

#include "ProjectMag.h"
#include "ShadowManager.h"
#include "SubsManager.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/xml/DomReader.h>
#include <frames/FrameHost.h>
#include <frames/ILShowForm.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PlcVocabulary.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextDocument>

#include <map>

namespace {

// These words have no operands to check here, so both checks in import() let them through by way
// of passesUnchecked().
bool isControlWord(const QString &word)
{
    static const QStringList words = {"OUT", "MPS", "MPP", "MRD", "ANB", "ORB", "INV",
                                      "PLS", "PLF", "NOP", "SRET", "IRET", "FEND", "END"};
    return words.contains(word);
}

// A line without a space is returned whole. A leading space would give an empty word, so callers
// pass simplified lines.
QString firstWord(const QString &line)
{
    return line.section(QLatin1Char(' '), 0, 0);
}

// The machine's own mnemonics (contacts, comparisons, edges, flow) are no
// entries of the instruction catalogue.
bool isKnownInstruction(const QString &word)
{
    using namespace PlcVocabulary;
    // Four kinds in three positions give twelve contact mnemonics to compare with.
    for (ContactKind kind : {Open, Closed, Rising, Falling}) {
        for (RungPosition position : {Load, Series, Parallel}) {
            if (word == contactMnemonic(kind, position))
                return true;
        }
    }
    return comparisonSymbols().contains(word) || edgeModifierMnemonics().contains(word)
           || unconditionalMnemonics().contains(word) || findInstruction(word, InstructionFamily::Instruction);
}

// import() uses this for the unsupported words and again for the operand check. The two must
// agree, or a label accepted by the first would be reported as faulty by the second.
bool passesUnchecked(const QString &word)
{
    return isControlWord(word) || isLabelOperand(word) || isInterruptOperand(word);
}

// A label line that opens a sub-program: P0 to P127.
int subProgramLabel(const QString &line)
{
    // The whole line must be the label: "P5" gives 5, while "P128" and "P5 X0" give -1.
    static const QRegularExpression label(QStringLiteral("^P(\\d+)$"));
    const QRegularExpressionMatch m = label.match(line.trimmed());
    if (!m.hasMatch())
        return -1;
    const int n = m.captured(1).toInt();
    return n < 128 ? n : -1;
}

} // namespace

// Returns one line for each instruction, with the operands from its continuation rows joined on.
QStringList csvProgramLines(const QByteArray &content)
{
    QString text;
    // A byte order mark decides the decoding. The UTF-16 codec reads the byte order from the mark,
    // and the three bytes of a UTF-8 mark are cut off so that they do not become part of the first
    // column.
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF"))
        text = QTextCodec::codecForName("UTF-16")->toUnicode(content);
    else
        text = QString::fromUtf8(content.startsWith("\xEF\xBB\xBF") ? content.mid(3) : content);

    // The listing's M8 and D8 operands with three more digits are renamed: "LD M8013" becomes "LD
    // SM013", and D8013 becomes SD013.
    static const QRegularExpression m8(QStringLiteral("M8(\\d{3})"));
    static const QRegularExpression d8(QStringLiteral("D8(\\d{3})"));
    QStringList lines;
    QString collected;
    auto finish = [&] {
        // Nothing is collected before the first instruction, so the first call must add no line.
        // The simplified() below also removes the trailing space left by an empty operand column.
        if (collected.isEmpty())
            return;
        collected.replace(m8, QStringLiteral("SM\\1")).replace(d8, QStringLiteral("SD\\1"));
        lines << collected.simplified();
        collected.clear();
    };
    // The two-character break stands first in the pattern, otherwise a Windows line end would
    // count as two breaks and shift the row numbers.
    const QStringList rows = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The first three rows are not program text. A file with three rows or fewer gives an empty
    // list, which import() reports.
    for (int i = 3; i < rows.size(); ++i) {
        const QStringList columns = QString(rows.at(i)).remove(QLatin1Char('"')).split(QLatin1Char('\t'));
        if (columns.size() < 4)
            continue;
        // Column 2 holds the instruction and column 3 an operand. A row with MOV and D0 followed
        // by a row with an empty column 2 and D1 yields "MOV D0 D1".
        if (!columns.at(2).isEmpty()) {
            finish();
            collected = columns.at(2) + QLatin1Char(' ') + columns.at(3);
        } else if (!collected.isEmpty()) {
            // An operand row before any instruction has nothing to belong to and is dropped.
            collected += QLatin1Char(' ') + columns.at(3);
        }
    }
    // The last instruction has no following one to complete it.
    finish();
    return lines;
}

// A cancelled dialog or a file that cannot be opened ends here with the program unchanged.
void PLC_Project::importTriggered()
{
    FrameHost *host = frameHost();
    if (host)
        host->closeAllFrames();
    const QString file =
        QFileDialog::getOpenFileName(nullptr, tr("Open IL listing"), QString(), tr("CSV files (*.csv)"));
    if (file.isEmpty())
        return;
    QFile csv(file);
    if (!csv.open(QIODevice::ReadOnly)) {
        ModernMessageBox::information(nullptr, tr("Error"), tr("open file fail"), QMessageBox::Ok);
        return;
    }
    QStringList lines = csvProgramLines(csv.readAll());
    import(lines);
    if (host && m_mainFrame)
        host->activateFrame(m_mainFrame);
}

// Works in stages: filter and check the lines, ask about replacing, split off the sub-programs,
// create their blocks, then fill them and Main. The empty lines are removed from the caller's own
// list.
void PLC_Project::import(QStringList &lines)
{
    if (lines.isEmpty()) {
        ModernMessageBox::warning(nullptr, tr("Import Failed"), tr("The imported file is empty or formatted incorrectly"),
                                  QMessageBox::Ok);
        return;
    }
    lines.removeAll(QString());

    QStringList work;
    QStringList unsupported;
    for (const QString &line : lines) {
        // Later steps compare whole lines with words such as FEND and SRET, which works because
        // spaces are reduced here.
        const QString simple = line.simplified();
        // A listing's END closes the program, and the build writes its own;
        // as a ladder box it would fail every build of the imported program.
        if (simple == QLatin1String("NOP") || simple == QLatin1String("END"))
            continue;
        work << simple;
        const QString word = firstWord(simple);
        // Each unknown word is listed once, however many lines use it.
        if (!word.isEmpty() && !passesUnchecked(word) && !isKnownInstruction(word)
            && !unsupported.contains(word))
            unsupported << word;
    }

    if (!unsupported.isEmpty()) {
        // The names come from the listing: escaped, they show as written.
        QStringList escaped;
        for (const QString &word : unsupported)
            escaped << word.toHtmlEscaped();
        const QString names = QStringLiteral("<span style='color: red; font-weight: bold;'>%1</span>")
                                  .arg(escaped.join(QStringLiteral("<br>")));
        ModernMessageBox box(ModernMessageBox::Warning, nullptr, tr("Import Failed"), QString(),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // The sentence is turned into HTML before the names are inserted. The other way round, the
        // span and br tags would be escaped and shown as text.
        box.setHtml(Qt::convertFromPlainText(
                        tr("The following instructions are not supported for import: %1\n \n Do you want to delete "
                           "these instructions and continue importing ? "),
                        Qt::WhiteSpaceNormal)
                        .arg(names));
        box.exec();
        const QMessageBox::StandardButton answer = box.recordedButton();
        if (answer != QMessageBox::Yes)
            return;
        // Whole instructions go, not just their names, since each entry of work is one complete
        // line.
        work.erase(std::remove_if(work.begin(), work.end(),
                                  [&](const QString &line) { return unsupported.contains(firstWord(line)); }),
                   work.end());
    }

    QStringList faulty;
    QStringList entries;
    // Without a Main the operands are checked against an empty variable list.
    const std::vector<PLC_VAR_PTR> variables = m_mainFrame ? m_mainFrame->variables() : std::vector<PLC_VAR_PTR>();
    for (const QString &line : work) {
        if (passesUnchecked(firstWord(line)))
            continue;
        QStringList messages;
        if (checkInstruction(line, messages, variables, {}))
            continue;
        // The bare line is kept for deletion and the version with messages for display. Matching
        // against the displayed text would find nothing in work.
        faulty << line;
        entries << QStringLiteral("%1 (%2)").arg(line, messages.join(QStringLiteral(", ")));
    }
    if (!faulty.isEmpty()) {
        // The dialog shows at most ten entries: with 13 faulty lines it lists ten and "... and 3
        // more ...".
        QStringList shown = entries.mid(0, 10);
        if (entries.size() > 10)
            shown << tr("... and %1 more ...").arg(entries.size() - 10);
        ModernMessageBox box(ModernMessageBox::Warning, nullptr, tr("Import Failed"),
                             tr("The following instructions have errors:\n%1\n\nWhat would you like to do?")
                                 .arg(shown.join(QLatin1Char('\n'))));
        QPushButton *keep = box.addButton(tr("Continue"), QDialogButtonBox::AcceptRole);
        QPushButton *drop = box.addButton(tr("Delete and Continue"), QDialogButtonBox::DestructiveRole);
        box.addButton(tr("Exit"), QDialogButtonBox::RejectRole);
        box.setDefaultButton(drop);
        box.exec();
        // Lines are matched by their full text, so identical copies go together. Any outcome other
        // than the two named buttons, such as Exit, abandons the import.
        if (box.clickedButton() == drop)
            work.erase(std::remove_if(work.begin(), work.end(), [&](const QString &line) { return faulty.contains(line); }),
                       work.end());
        else if (box.clickedButton() != keep)
            return;
    }

    // A Main that holds networks is replaced only when the user says so.
    const int heldNetworks = m_mainFrame ? m_mainFrame->filledProgramParts() : 0;
    bool append = false;
    if (heldNetworks > 0) {
        ModernMessageBox box(ModernMessageBox::Question, nullptr, tr("Import CSV File"),
                             (heldNetworks == 1 ? tr("Main holds 1 network.")
                                                : tr("Main holds %1 networks.").arg(heldNetworks))
                                 + QLatin1Char(' ')
                                 + tr("Replace them with the listing, or add the listing after them?"));
        QPushButton *replace = box.addButton(tr("Replace"), QDialogButtonBox::DestructiveRole);
        QPushButton *after = box.addButton(tr("Append"), QDialogButtonBox::AcceptRole);
        box.addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
        box.setDefaultButton(after);
        box.exec();
        // Cancel and closing the dialog both end up here, still before any change.
        if (box.clickedButton() != replace && box.clickedButton() != after)
            return;
        append = box.clickedButton() == after;
    }

    // The IL view gets the listing as read, without empty lines, and not the filtered work list.
    if (auto *view = qobject_cast<ILShowForm *>(findSimpleFrame(QStringLiteral("IL")))) {
        view->on_actionclean_triggered();
        view->setIlText(lines.join(QLatin1Char('\r')));
    }

    // The Main part runs to the first FEND, label or interrupt line.
    QStringList mainPart;
    int rest = 0;
    for (; rest < work.size(); ++rest) {
        const QString &line = work.at(rest);
        // FEND must be the whole line, while labels and interrupts are known by their first word.
        // The line that stops the loop stays at index rest for the second loop.
        if (line == QLatin1String("FEND") || isLabelOperand(firstWord(line)) || isInterruptOperand(firstWord(line)))
            break;
        mainPart << line;
    }
    // Tested after the IL view is filled, so the listing is shown even without a Main.
    if (!m_mainFrame)
        return;
    std::map<int, QStringList> subPrograms;
    // Here -1 means that no sub-program is open. For FEND, P2, LD X0, SRET the loop stores "LD X0"
    // under 2 and returns to -1.
    int current = -1;
    QStringList beforeFirstLabel;
    for (int i = rest; i < work.size(); ++i) {
        const QString &line = work.at(i);
        if (line == QLatin1String("FEND"))
            continue;
        const int label = subProgramLabel(line);
        if (label >= 0) {
            current = label;
            // Indexing creates the entry, so a label with no instructions still gets a block. A
            // label met twice continues the same entry.
            subPrograms[label];
            continue;
        }
        // SRET ends the sub-program and is not stored in its lines.
        if (line == QLatin1String("SRET")) {
            current = -1;
            continue;
        }
        if (current >= 0)
            subPrograms[current] << line;
        else
            beforeFirstLabel << line;
    }
    if (!beforeFirstLabel.isEmpty() && !subPrograms.empty())
        subPrograms.begin()->second = beforeFirstLabel + subPrograms.begin()->second;

    // Every label's block is made first, so that a CALL of any of them, from Main or from another
    // subprogram, names the block it calls.
    std::map<int, ProgramEditorFrame *> blocks;
    for (const auto &entry : subPrograms) {
        // The name may be changed to keep it unique, so calls are resolved through the blocks map
        // and not from this text.
        const QString blockName = QStringLiteral("SubFun_%1").arg(entry.first);
        ProgramEditorFrame *block =
            m_subPrograms->newBlock(m_subPrograms->uniqueBlockName(m_subPrograms->pathPrefix(), blockName),
                                    m_subPrograms->pathPrefix(), 0, QString());
        // A label whose block could not be made stays out of the map: its lines are not placed,
        // and calls to it remain as written.
        if (!block)
            continue;
        attachProgramEditorFrameDebug(block);
        blocks[entry.first] = block;
    }
    // Works on its own copy of the list, so the sub-program lines stay unchanged. It reads blocks
    // by reference and must run after the loop that fills it.
    auto withCalleePaths = [&blocks](QStringList lines) {
        for (QString &line : lines) {
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() != 2 || parts.first() != QLatin1String("CALL"))
                continue;
            // "CALL P5" becomes CALL with the full path of block 5. An operand that is no label
            // gives -1, which is never a key, so that line is kept.
            const auto callee = blocks.find(subProgramLabel(parts.last()));
            if (callee != blocks.end())
                line = QStringLiteral("CALL ") + callee->second->fullPath(true);
        }
        return lines;
    };
    for (const auto &[label, block] : blocks)
        block->setProgramLines(withCalleePaths(subPrograms[label]));
    if (append) {
        m_mainFrame->appendProgramLines(withCalleePaths(mainPart));
        return;
    }
    // heldNetworks was counted before this call, so the message below names what was replaced and
    // not what came in.
    m_mainFrame->setProgramLines(withCalleePaths(mainPart));
    if (heldNetworks > 0)
        ModernMessageBox::information(nullptr, tr("Import CSV File"),
                                      (heldNetworks == 1
                                           ? tr("Main's network was replaced by the listing's.")
                                           : tr("Main's %1 networks were replaced by the listing's.").arg(heldNetworks))
                                          + QLatin1Char(' ') + tr("Undo (Ctrl+Z) in Main gives them back."),
                                      QMessageBox::Ok);
}

// A missing, unreadable or unparsable config.xml leaves the hardware and Modbus settings as they
// are.
void PLC_Project::importUploadedConfig(const QString &folder)
{
    QFile file(folder + QStringLiteral("/config.xml"));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !setBoundedDomContent(document, file.readAll()))
        return;
    QDomElement root = document.documentElement();
    if (Framebase *hardware = findSimpleFrame(QStringLiteral("Hardwareconfig")))
        hardware->open(root);
    // The uploaded Modbus settings replace the present ones as a whole.
    if (!modbusFactoryInstalled())
        return;
    // Reached only with a Modbus factory installed, since otherwise the old settings would be
    // removed with nothing to build the new ones. The list copies both pointers before the first
    // removal.
    for (ModbusNodeManager *manager : {m_modbusMaster, m_modbusSlave})
        if (manager)
            manager->removeBranch();
    loadModbusElements(root);
}

// Reads the given paths twice: first to collect the user type files, then to load a block for each
// .info file. Paths outside the folder are ignored in both passes.
void PLC_Project::importUploadedBlocks(const QStringList &paths, const QString &folder)
{
    if (!project)
        return;
    // The trailing slash is cut because the comparisons below add their own, and a doubled one
    // would match no path.
    QString base = QDir::fromNativeSeparators(folder);
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QStringList enumFiles;
    QStringList structFiles;
    for (const QString &path : paths) {
        const QString file = QDir::fromNativeSeparators(path);
        if (!file.startsWith(base + QLatin1Char('/')))
            continue;
        const QString relative = file.mid(base.size() + 1);
        if (relative.startsWith(QLatin1String("enumType")))
            enumFiles << path;
        else if (relative.startsWith(QLatin1String("structType")))
            structFiles << path;
    }
    for (const QString &path : paths) {
        const QString file = QDir::fromNativeSeparators(path);
        if (!file.toLower().endsWith(QLatin1String(".info")) || !file.startsWith(base + QLatin1Char('/')))
            continue;
        const QString relative = file.mid(base.size() + 1);
        // Main already has its editor and is reloaded in place, so no new frame is made for it.
        // Letter case is ignored.
        if (m_mainFrame && relative.toLower().startsWith(m_mainFrame->fullPath(true).toLower())) {
            m_mainFrame->loadFromFile(base);
            continue;
        }
        SubsManager *manager = project->managerForFolder(relative);
        if (!manager)
            continue;
        // The 5 is the length of ".info". With the manager's prefix written as p,
        // "p/Sub/Calc.info" becomes "p/Sub/Calc", its name is Calc, and "Sub/Calc" is left to find
        // the folder.
        const QString withoutInfo = relative.left(relative.size() - 5);
        const QString blockName = lastPathPart(withoutInfo);
        const QString blockFolder = blockFolderOfPath(withoutInfo.mid(manager->pathPrefix().size() + 1));
        const QString folderPath =
            blockFolder.isEmpty() ? manager->pathPrefix() : manager->pathPrefix() + QLatin1Char('/') + blockFolder;
        ProgramEditorFrame *present = manager->findBlock(folderPath, blockName);
        // A block whose files match the upload keeps its present frame.
        if (present && blockFilesUnchanged(present, file))
            continue;
        auto *frame = new ProgramEditorFrame(manager->plc(), project, manager->type());
        frame->setNameAndTitle(blockName, blockName);
        frame->setFolderPath(folderPath);
        // The frame is handed to the manager after a successful load, so a failed one is deleted
        // here and a present block of that name stays.
        if (!frame->loadFromFile(base)) {
            delete frame;
            continue;
        }
        // Adopted before the debug or shadow step, which works with the frame in its final place.
        manager->adoptBlock(frame);
        if (manager->plc())
            manager->plc()->attachProgramEditorFrameDebug(frame);
        else if (manager->type() == 5)
            ensureShadowManager()->addShadow(frame->fullPath(true));
    }
    // Runs even when both lists are empty or no block was loaded.
    project->importUserTypeFiles(enumFiles, structFiles, base);
}

// An archive is handled wholly by the project, and the two device steps are then skipped.
void importUploadedFiles(PLC_Project *plc, const QStringList &paths, const QString &folder, bool projectArchive)
{
    if (!plc)
        return;
    if (projectArchive) {
        if (plc->project)
            plc->project->importPlcConfiguration(folder);
        return;
    }
    plc->importUploadedBlocks(paths, folder);
    plc->importUploadedConfig(folder);
}
