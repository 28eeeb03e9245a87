#pragma once

#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>

#include <QStringList>

class ldeditsForm;
class PLC_Project;
class ProgramEditorFrame;
class QDialog;
class StEditor;
class Var_formForm;

// A project with the real ladder, ST and user variable frames, a main
// window that records the frames it shows and the review installed; the
// turn backups are archives of the project saved to a folder.
class ReviewFixture : public ProjectFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The project as it is now, saved and packed as a turn backup archive.
    QString takeBackup(const QString &name = QStringLiteral("turn"));
    // The latest turn changed these paths; its user message names the backup.
    void recordTurn(const QStringList &paths, const QString &backup);
    // The texts ("title|text") of the message boxes that showForPath raised;
    // the buttons each box offered are kept in boxButtons.
    QStringList reviewMessages(const QString &path, ProjectMag *in = nullptr);
    QList<QStringList> boxButtons;
    // The review dialog that is open, or null.
    static QDialog *openReview();
    static void closeReviews();

    ProgramEditorFrame *ladderBlock(const QString &name);
    ProgramEditorFrame *stBlock(const QString &name, const QString &body);
    static ldeditsForm *ladderOf(ProgramEditorFrame *frame);
    static StEditor *stOf(ProgramEditorFrame *frame);
    // An INT row of the frame's current tab; init is left as the table sets it when empty.
    static void addUserVariable(Var_formForm *users, const QString &name, const QString &address,
                                const QString &init, const QString &comment);
    // Network `index` (appended when missing) becomes "contact -> coil".
    static void setRung(ldeditsForm *editor, int index, const char *contact, const char *coil);

    RecordingHost host;
    PLC_Project *plc = nullptr;
};
