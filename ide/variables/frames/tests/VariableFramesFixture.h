#pragma once

#include <project/tests/ProjectFixture.h>

#include <QJsonObject>
#include <QLineEdit>
#include <QModelIndex>
#include <QString>

#include <functional>
#include <vector>

class PLC_Project;
class QAction;
class QMenu;
class QTreeView;
class VarMonitor;
class Var_formForm;

// A PLC whose user variable and monitor frames are the real classes.
class VariableFrames : public ProjectFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs before the PLC is made, after the project is.
    virtual void beforePlc() {}
    // One request on a fresh PLC after its set-up; the answer must hold the expected keys.
    struct JsonCase
    {
        const char *what;
        std::function<void()> setUp;
        std::function<QJsonObject()> request;
        QJsonObject expected;
    };
    void runJsonCases(const std::vector<JsonCase> &cases);
    // The frame of a tool path, its part below the frame in the context, as the agent's tools find them.
    class Framebase *frameOf(const QString &path, struct AiFrameContext *context) const;
    // Rows of name, type and address put into a tab (made when missing) as a user's edits leave them.
    void typeUserRows(const QString &tab, const QList<QStringList> &rows);

    PLC_Project *plc = nullptr;
    Var_formForm *userFrame = nullptr;
    VarMonitor *monitor = nullptr;
};

class UserTypeForm;

// A new project's user type frames (structures and enumerations) beside the PLC.
class TypeFrames : public VariableFrames
{
protected:
    void beforePlc() override { project = newProject(); }
    void TearDown() override;
    UserTypeForm *structs() const;
    UserTypeForm *enums() const;
};

// Every key the expectation names has that value in the answer (nested
// objects compared the same way); where names the first key that differs.
bool jsonHolds(const QJsonObject &actual, const QJsonObject &expected, QString *where);

// Drives a cell's editor as the view does: create, fill, let the test set
// its content, write back. False when no editor opens.
bool editCell(QTreeView *view, const QModelIndex &index, const std::function<void(QWidget *)> &change);

// The entry of a menu with that text, or null.
QAction *menuEntry(QMenu *menu, const QString &text);
bool typeInCell(QTreeView *view, const QModelIndex &index, const QString &text);
// The user's own way into a cell of a shown view: a double click on it, the
// text typed into the editor that opens and Return; false when none opens.
bool keyTextIntoCell(QTreeView *view, const QModelIndex &index, const QString &text);
// A double click on a cell with a choice list, then the arrow keys until the
// entry of that text is current; false when no such list opens.
bool keyChoiceIntoCell(QTreeView *view, const QModelIndex &index, const QString &text);
// Saves a frame's content into an element of a new document and returns it as text.
QString savedFrame(class Framebase *frame);
