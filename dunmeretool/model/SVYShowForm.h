#pragma once

#include "moduleshowform.h"

class QHBoxLayout;
class VTextForm;

// The fixed coupler page of the SVY and ORB_A families: the coupler picture
// with at most two numbered sub-module rows, not reordered.
class SVYShowForm : public moduleshowform
{
    Q_OBJECT
public:
    explicit SVYShowForm(QWidget *parent = nullptr);
    ~SVYShowForm() override;

    void addModuleFrame(QWidget *frame) override;

private:
    QHBoxLayout *rows[3];
    int frameCount = 0;
    VTextForm *blank[2] = {nullptr, nullptr};
    VTextForm *number[2] = {nullptr, nullptr};
    VTextForm *label[2] = {nullptr, nullptr};
};
