/*
 * Implements the file handling of the test editor and the helpers that put it into real frames.
 * The creators registered here make an editor per language, newTestBlock() builds a frame around
 * one, and testEditor() gets it back so a test can set or inspect its fields.
 */
#include "TestProgramEditor.h"

#include <frames/ProgramEditorFrame.h>

#include <frames/EditorCreatorRegistry.h>
#include <foundation/files/FileBytes.h>

#include <QFile>
#include <QFileInfo>
#include <QDir>

TestProgramEditor::TestProgramEditor(int language, QWidget *parent)
    : QWidget(parent), m_language(language)
{
}

bool TestProgramEditor::save(const QString &path, bool)
{
    QDir().mkpath(QFileInfo(path).path());
    // Written as the IDE's editors write their program file.
    if (!writeFileBytes(path, program.toUtf8()))
        return false;
    // Without variable text only the program file is written, and that counts as success.
    if (varText.isEmpty())
        return true;
    const QFileInfo info(path);
    // For Calc.txt this is Calc_var.txt in the same folder; open() derives the name the same way,
    // so the two must change together.
    QFile vars(info.path() + '/' + info.completeBaseName() + "_var.txt");
    return vars.open(QIODevice::WriteOnly) && vars.write(varText.toUtf8()) == varText.toUtf8().size();
}

void TestProgramEditor::open(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened leaves an empty program, not the previous text.
    program = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    const QFileInfo info(path);
    QFile vars(info.path() + '/' + info.completeBaseName() + "_var.txt");
    varText = vars.open(QIODevice::ReadOnly) ? QString::fromUtf8(vars.readAll()) : QString();
}

void TestProgramEditor::openProgram(const QByteArray &bytes)
{
    program = QString::fromUtf8(bytes);
}

std::unique_ptr<IProgramEditor> TestEditorCreator::createEditor(QWidget *frame)
{
    ++created;
    return std::make_unique<TestProgramEditor>(m_language, frame);
}

void registerTestEditors()
{
    EditorCreatorRegistry::instance().registerCreator(0, std::make_unique<TestEditorCreator>(0));
    EditorCreatorRegistry::instance().registerCreator(1, std::make_unique<TestEditorCreator>(1));
}

ProgramEditorFrame *newTestBlock(int type, int language, const QString &folder, const QString &name)
{
    auto *frame = new ProgramEditorFrame(nullptr, nullptr, type);
    // Set before initializeEditor(), since the registered creators differ by language.
    frame->setLanguage(language);
    frame->setFolderPath(folder);
    frame->setNameAndTitle(name, name);
    frame->initializeEditor();
    return frame;
}

TestProgramEditor *testEditor(ProgramEditorFrame *frame)
{
    // Null when the frame's editor is not a TestProgramEditor.
    return dynamic_cast<TestProgramEditor *>(frame->editor());
}
