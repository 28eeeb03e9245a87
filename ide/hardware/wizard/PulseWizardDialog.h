#pragma once

#include "PulsePortAllocation.h"

#include <QDialog>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

class Hardwareconfig;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class menubase;

// The modal review of the pulse axes and high-speed counters of a hardware proposal:
// 1 confirms, 2 asks the assistant to refine, 0 cancels. It never changes the project.
class PulseWizardDialog : public QDialog
{
    Q_OBJECT
public:
    struct AxisPage
    {
        QLabel *headerLabel = nullptr;
        QLineEdit *nameEdit = nullptr;
        QComboBox *pulseOutCombo = nullptr;
        QGroupBox *dirGroup = nullptr;
        QComboBox *dirCombo = nullptr;
        QGroupBox *enableGroup = nullptr;
        QComboBox *enableCombo = nullptr;
        QGroupBox *statusGroup = nullptr;
        QComboBox *statusCombo = nullptr;
        QGroupBox *leftLimitGroup = nullptr;
        QComboBox *leftLimitCombo = nullptr;
        QGroupBox *rightLimitGroup = nullptr;
        QComboBox *rightLimitCombo = nullptr;
        QGroupBox *homeGroup = nullptr;
        QComboBox *homeCombo = nullptr;

        // The option group and selector of an optional role, in the order of optionalAxisRoles().
        QList<QPair<QGroupBox *, QComboBox *>> options() const;
    };

    struct CounterPage
    {
        QLabel *headerLabel = nullptr;
        QLineEdit *nameEdit = nullptr;
        QComboBox *wireModeCombo = nullptr;
        QComboBox *clockCombo = nullptr;
        QComboBox *directionCombo = nullptr;
        QComboBox *phaseACombo = nullptr;
        QComboBox *phaseBCombo = nullptr;
        QGroupBox *triggerGroup = nullptr;
        QComboBox *triggerCombo = nullptr;

        QString wireMode() const;
        QComboBox *inputCombo(const QString &role) const;
    };

    PulseWizardDialog(const QJsonObject &proposal, Hardwareconfig *hardware, QWidget *parent = nullptr);
    ~PulseWizardDialog() override;

    QJsonObject buildResult(bool accepted);
    QSet<QString> takenPorts() const;
    bool isActivePortField(QComboBox *combo) const;
    void refreshResources();
    void updateResourceState();
    void updateChannelTabs();
    QJsonObject acceptedResult();
    QString feedbackText() const;

    const QList<AxisPage *> &axisPageList() const { return axisPages; }
    const QList<CounterPage *> &counterPageList() const { return counterPages; }
    bool resourceIssues() const { return hasResourceIssues; }
    QTabWidget *outerTabWidget() const { return outerTabs; }
    QTabWidget *axisTabWidget() const { return axisChannelTabs; }
    QTabWidget *counterTabWidget() const { return counterChannelTabs; }

private:
    void buildAxisPages(int count);
    void buildCounterPages(int count);
    QWidget *addScrollPage(QTabWidget *tabs, const QString &title, QVBoxLayout **content);
    void buildAxisPage(QVBoxLayout *content, int index, bool withHeader);
    void buildCounterPage(QVBoxLayout *content, int index, bool withHeader);
    QComboBox *addPortSelector(const menubase *menu, const QString &role, bool withAutomatic, bool axis);
    QGroupBox *addOptionGroup(QVBoxLayout *layout, const QString &title, const menubase *menu, const QString &role,
                              QComboBox **combo);
    void updateCounterInputs(CounterPage *page);
    void applyProposal();
    void assignDefaultPulseOutputs();
    QJsonObject portObject(QComboBox *combo, const menubase *menu, QSet<QString> *taken) const;
    QJsonObject axisOutput(int index, bool accepted, QSet<QString> *taken) const;
    QJsonObject counterInput(int index, bool accepted, QSet<QString> *taken) const;
    int remainingAxes() const;
    int remainingCounters() const;

    QJsonObject proposal;
    const menubase *pulseMenu = nullptr;
    const menubase *counterMenu = nullptr;
    QTabWidget *outerTabs = nullptr;
    QTabWidget *axisChannelTabs = nullptr;
    QTabWidget *counterChannelTabs = nullptr;
    QList<AxisPage *> axisPages;
    QList<CounterPage *> counterPages;
    QList<QComboBox *> axisPortCombos;
    QList<QComboBox *> counterPortCombos;
    QHash<QComboBox *, QString> comboRoles;
    QSet<QString> portsInUse;
    QJsonArray axisEntries;
    QJsonArray counterEntries;
    QPlainTextEdit *feedbackEdit = nullptr;
    QLabel *capacityLabel = nullptr;
    QLabel *issueLabel = nullptr;
    QPushButton *okButton = nullptr;
    int axisCapacity = 0;
    int existingAxes = 0;
    int counterCapacity = 0;
    int existingCounters = 0;
    bool hasResourceIssues = false;
    bool refreshSuppressed = false;
};

// Port selectors: a QStandardItemModel of port labels with their option values (0: the system picks).
QComboBox *makePortSelector(PulseWizardDialog *dialog, const menubase *menu, const QString &role, bool withAutomatic);
void fillPortSelector(QComboBox *combo, const QList<PortOption> &options, bool withAutomatic, int preselect);
bool selectPortByLabel(QComboBox *combo, const QString &label);
void showAutoPortChoice(QComboBox *combo, const QString &label);
QString portRoleDisplayName(const QString &role);
void disablePortsTakenElsewhere(const PulseWizardDialog *dialog, const QList<QComboBox *> &combos,
                                const QSet<QString> &inUse);
