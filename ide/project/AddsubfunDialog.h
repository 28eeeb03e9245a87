#pragma once

#include <QDialog>
#include <QString>

class ProjectMag;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class SubsManager;
class userfunbase;

// The data of a program block to create or to change: its folder, name,
// language, description and, for a function, its return type. Proposes a
// free name and refuses names that are taken.
class AddsubfunDialog : public QDialog
{
    Q_OBJECT
public:
    AddsubfunDialog(ProjectMag *project, int blockType, userfunbase *block, const QString &folderPath,
                    int language, const QString &suggestedName, const QString &description, bool fixedLanguage);

    QString blockName() const;
    QString folderPath() const;
    SubsManager *targetManager() const;
    int blockLanguage() const;
    QString blockDescription() const;
    int returnType() const;
    void setReturnType(int kind);
    // The names a new block may not take in the selected folder, in lower case.
    QStringList existingNames() const;

    QComboBox *comboBox_pos = nullptr;
    QLineEdit *lineEdit_name = nullptr;
    QComboBox *comboBox = nullptr;
    QLabel *label_retrunType = nullptr;
    QComboBox *comboBox_retrunType = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void accept() override;
    void on_comboBox_pos_currentIndexChanged(int index);

private:
    void appendFolders();
    void proposeName(const QString &base, const QString &first, int counter);

    ProjectMag *m_project;
    int m_type;
    userfunbase *m_block;
    QString m_storedName;
};
