#pragma once

#include <dunmeretool/model/menubase.h>

#include <QPointer>

class QPushButton;
class TempCurveDialog;
class Tempctl_Manual_Dialog;
class QTabWidget;
class Tempctl_PID_Form;
class Tempctl_input_Form;

// The page of the eight-channel temperature controller: its input/output
// and PID settings, moved to and from the module as plug 19 blocks over TCP.
// They are not part of the parameter block.
class TempCtlForm : public menubase
{
    Q_OBJECT
public:
    static constexpr int kPlug = 19;
    static constexpr int kPidBlock = 16;
    static constexpr int kIoBlock = 18;
    // Largest settings file the import reads; a real one has about a kilobyte.
    static constexpr qint64 kLargestSettingsFile = 64 * 1024;

    explicit TempCtlForm(QWidget *parent = nullptr);
    ~TempCtlForm() override;

    void moduleScanned(modulebase *entry) override;
    void activatePage() override;
    void deactivatePage() override;
    void retranslatePage(int language) override;

    Tempctl_input_Form *ioTable() const { return inputForm; }
    Tempctl_PID_Form *pidTable() const { return pidForm; }
    TempCurveDialog *curveWindow() const;
    Tempctl_Manual_Dialog *manualWindow() const;

    QTabWidget *tabWidget;
    QPushButton *pushButton;
    QPushButton *pushButton_manual;
    QPushButton *pushButton_import;
    QPushButton *pushButton_export;
    QPushButton *pushButton_5;
    QPushButton *pushButton_4;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_manual_clicked();
    void colse_curvedialogs();
    void colse_manualdialogs();
    void on_pushButton_5_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_import_clicked();
    void on_pushButton_export_clicked();

private:
    bool ready() const;
    QString address() const;
    bool downloadParameters();
    bool uploadParameters();
    void fail(const QString &title, const QString &text);
    // The file's two blocks in the tables' sizes, or an empty text after a refusal.
    QString readSettingsFile(const QString &path, QByteArray &io, QByteArray &pid) const;

    Tempctl_input_Form *inputForm = nullptr;
    Tempctl_PID_Form *pidForm = nullptr;
    template <typename Window> void openWindow(QPointer<Window> &window, QPushButton *button, void (TempCtlForm::*closed)());
    template <typename Window> void forgetWindow(QPointer<Window> &window, QPushButton *button);

    QPointer<TempCurveDialog> curveDialog;
    QPointer<Tempctl_Manual_Dialog> manualDialog;
};
