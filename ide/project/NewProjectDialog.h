#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// Asks for a project's name, its folder and a description. In project-name
// mode the location is the parent folder and the project folder is
// <parent>/<name>/; in project-folder mode the location is the project
// folder itself, whose last part is the name. Creates, moves or copies nothing.
class NewProjcetDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewProjcetDialog(const QString &title, QWidget *parent = nullptr);

    void setParentMode(bool parentMode, bool automaticNaming);
    void setExistingFolder(bool allowed, const QString &folder);
    void setFolder(const QString &path);
    void setProjectName(const QString &name);
    void setDescription(const QString &text);

    QString projectFolder() const;
    QString projectName() const;
    QString projectDescription() const;

    QLineEdit *nameField() const { return m_name; }
    QLabel *locationField() const { return m_location; }
    QTextEdit *descriptionField() const { return m_description; }

    // Trimmed, backslashes to '/', a trailing '/' when not empty.
    static QString normalizeFolderPath(const QString &path);
    // Whether <parent>/<name> is missing or an empty folder.
    static bool isFolderFree(const QString &parent, const QString &name);
    static QString proposeProjectName(const QString &parent);
    // An absolute folder without empty parts ("//") and without a trailing '/'.
    static bool isValidFolderText(const QString &text);
    static QString defaultParentFolder();

public slots:
    void on_btnSelectFold_clicked();
    void on_lineEditname_textChanged(const QString &text);
    void on_btnOK_clicked();
    void on_btnCancel_clicked() { reject(); }

private:
    void setLocation(const QString &text);
    void resetDefaultName();
    void showParentFolder();
    void setNameQuietly(const QString &name);
    bool refuseUsedFolder(const QString &folder);
    void warn(const QString &text, QWidget *focus = nullptr);

    QString m_parentFolder;
    bool m_parentMode = false;
    bool m_automaticNaming = false;
    QString m_proposedName;  // the name field's text as the last proposal left it
    bool m_existingAllowed = false;
    QString m_existingFolder;
    QLineEdit *m_name = nullptr;
    QLabel *m_location = nullptr;
    QLineEdit *m_createdBy = nullptr;
    QTextEdit *m_description = nullptr;
};
