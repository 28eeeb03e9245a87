#pragma once

#include "UserTypeTreeModel.h"

#include <QList>
#include <QWidget>

class ProjectMag;
class QStackedWidget;
class QUndoStack;
class StEditDTUForm;
class UserTypeForm;
class UserTypeTreeview;

// One user type on one tab of its frame, shown as a table of members or as
// Structured Text; the tab's text is the type's name.
class TypeEditForm : public QWidget
{
    Q_OBJECT
public:
    TypeEditForm(UserTypeForm *frame, QWidget *parent = nullptr);
    ~TypeEditForm() override;
    void setupPage(ProjectMag *project, QUndoStack *stack);

    UserTypeForm *frame() const { return m_frame; }
    QString typeName() const;
    QString typePath() const;
    bool isEnumerationPage() const;
    UserTypeTreeview *tableView() const { return m_view; }
    UserTypeTreeModel *model() const { return m_model; }
    StEditDTUForm *textForm() const { return m_text; }
    QStackedWidget *stackedWidget() const { return m_stack; }

    int currentView() const;
    void setCurrentView(int view, bool silently);
    bool members(QList<UserTypeMember> &out, bool checkTypes);
    bool isCurrentViewValid();
    void loadTableFromText();
    void loadTextFromTable();
    QString membersToText(const QList<UserTypeMember> &members) const;

    // The type's ".st" file in its folder; false when it could not be read
    // or written.
    // The type's text from its file; false when there is none, and with the refusal why a file there was not
    // read (not a regular file, too large, unreadable).
    bool importStFile(const QString &folder, const QString &name, QString *refusal = nullptr);
    bool exportStFile(const QString &folder, QString *error = nullptr);

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);

public slots:
    void on_stackedWidget_currentChanged(int index);
    void updateType();

private:
    QList<UserTypeMember> parsedTextMembers(bool *ok);

    UserTypeForm *m_frame;
    UserTypeTreeview *m_view = nullptr;
    UserTypeTreeModel *m_model = nullptr;
    StEditDTUForm *m_text = nullptr;
    QStackedWidget *m_stack = nullptr;
    ProjectMag *m_project = nullptr;
    QUndoStack *m_undoStack = nullptr;
    bool m_locked = false;
};
