#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// Sets or changes a password with its publish information. In hash mode the
// passwords are compared and handed back as MD5 texts.
class encryptDialog : public QDialog
{
    Q_OBJECT
public:
    encryptDialog(const QString &currentPassword, bool hashMode, QWidget *parent, const QString &author,
                  const QString &versionDescription);
    ~encryptDialog() override;

    QString password;
    QString author() const;
    QString versionDescription() const;
    QDate encryptDate() const;

public slots:
    void on_btnOK_clicked();
    void on_btnCanncel_clicked();
    void onTogglePasswordVisibility(bool checked);

private:
    QPushButton *setupEyeButton(const char *objectName);
    void warn(const QString &text);

    QString m_currentPassword;
    bool m_hashMode;
    QLabel *m_labelOldPassword;
    QLineEdit *m_lineEditOldPassword;
    QLineEdit *m_lineEditInput;
    QLineEdit *m_lineEditInputAgain;
    QLineEdit *m_lineEditAuthor;
    QLineEdit *m_lineEditVersionDesc;
    QDateEdit *m_dateEditEncryptDate;
    QPushButton *m_btnShowOldPassword;
    QPushButton *m_btnShowNewPassword;
    QPushButton *m_btnShowNewPasswordAgain;
};

// Asks for a password and shows whose protected item it is.
class unEncryptDlg : public QDialog
{
    Q_OBJECT
public:
    explicit unEncryptDlg(QWidget *parent = nullptr);
    ~unEncryptDlg() override;

    void setMetaInfo(const QString &author, const QString &versionDescription, const QDate &date);
    void setPublishInfo(const QString &author, const QString &versionDescription, const QDate &date)
    {
        setMetaInfo(author, versionDescription, date);
    }
    QString password() const;
    QString passwordHash() const;
    QString metaInfoText() const;
    QCheckBox *checkBoxRememberPassword = nullptr;

public slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_btnShowPassWord_clicked(bool checked);

private:
    QLineEdit *m_lineEditInput;
    QPushButton *m_btnShowPassWord;
    QLabel *m_labelMetaInfo;
};
