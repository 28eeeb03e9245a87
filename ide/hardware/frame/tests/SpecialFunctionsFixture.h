#pragma once

#include <hardware/frame/Hardwareconfig.h>
#include <project/tests/ProjectFixture.h>

#include <QTreeWidget>
#include <QVariant>

#include <memory>

class HSCForm;
class HSPulseForm;
class InterruptConfigForm;
class QComboBox;
struct GlobalParamItem;

// A QV110 of the installed catalogue with the real hardware frame and its
// node in a project tree, as the user adds axes, counters and interrupts.
class SpecialFunctionsFixture : public ProjectFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The texts of a menu, separators as "-"; empty for no menu.
    static QStringList texts(QMenu *menu);
    QStringList childTexts(QTreeWidgetItem *item) const;
    static QComboBox *combo(QWidget *page, const char *name);
    // Selects the entry of that value the way the user does, so the frame records it.
    static void choose(QComboBox *box, int value);
    HSPulseForm *newAxis();
    // A QV-16DI and a QV-4AI, Axis1 "Feed" in mm, Hsc1 bound to IRQC_0, X000 rising to IRQC_0
    // and X001 on both edges with "*Do Run": what the user builds end to end.
    bool buildSampleConfiguration();
    HSCForm *newCounter();

    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
    std::unique_ptr<QTreeWidget> tree;
    QTreeWidgetItem *node = nullptr;
    GlobalParamItem *language = nullptr;
    QVariant savedLanguage;
};
