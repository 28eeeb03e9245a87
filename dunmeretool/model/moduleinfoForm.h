/*
 * Declares a panel of captioned line edits, some for a coupler's values and some for those of a
 * selected sub-module, with show and clear calls for filling and emptying it.
 */
#pragma once

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class module;
class submodule;

// The information panel of the current coupler and the selected sub-module.
class moduleinfoForm : public QWidget
{
    Q_OBJECT
public:
    explicit moduleinfoForm(QWidget *parent = nullptr);

    void showModule(module *coupler);
    void showSubmodule(const submodule *sub);
    void clearSubmodule();
    void clearAll();
    void retranslate();

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_IP_clicked();

private:
    // The caption is passed as a reference to a pointer, so one call can set a label member and
    // also return the new editor.
    QLineEdit *addField(QLayout *layout, QLabel *&caption, const char *name);
    void showAddressKind(bool serial);
    void fitCaptions();

    // A QPointer turns null by itself when the module is deleted, so test it before each use.
    QPointer<module> shown;
    // These plain pointers have no initial value; the constructor must set them before anything
    // reads them.
    QLineEdit *moduletype;
    QLineEdit *macadd;
    QLineEdit *ipadd;
    QLineEdit *submodulenum;
    QLineEdit *firmware;
    QLineEdit *interbusver;
    QLineEdit *InsizelineEdit;
    QLineEdit *OutsizelineEdit;
    QLineEdit *ConfsizelineEdit;
    QLineEdit *submoduletype;
    QLineEdit *subfirmware;
    QLineEdit *subinfo;
    QLabel *typeCaption;
    QLabel *macCaption;
    QLabel *label_10;
    QLabel *countCaption;
    QLabel *firmwareCaption;
    QLabel *busCaption;
    QLabel *inSizeCaption;
    QLabel *outSizeCaption;
    QLabel *paramSizeCaption;
    QLabel *subTypeCaption;
    QLabel *subFirmwareCaption;
    QLabel *subInfoCaption;
    QGroupBox *groupBox;
    QPushButton *pushButton_IP;
    QPushButton *pushButton_2;
    bool serialShown = false;
};
