#pragma once

#include <QDialog>

class ModuleFrame;

// The properties of one module of the rack.
class ModPropsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ModPropsDlg(ModuleFrame *module, QWidget *parent = nullptr);

    // "Bit:%1 Word:%1 DWord:%1 " over the module's variables of one direction.
    static QString sizeText(const ModuleFrame *module, int direction);
};
