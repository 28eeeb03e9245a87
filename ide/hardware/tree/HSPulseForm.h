#pragma once

#include "HSPluseBaseForm.h"

#include <hardware/doc/HardwareBuildChecks.h>
#include <hardware/rack/MenuBase.h>
#include <frames/Framebase.h>
#include <variables/tables/ConfigTableCommands.h>

#include <QDomDocument>
#include <QStringList>
#include <QList>
#include <QPointer>

#include <functional>

class HSPulseHWConfForm;
class HSPulseHomeForm;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QUndoStack;

// The page of the Debug tab: jog, start and stop over a live link to the PLC.
// It is made by the online part of the IDE through HSPulseForm's factory.
class HSPulseDebugPage : public HSPluseBaseForm
{
    Q_OBJECT
public:
    using HSPluseBaseForm::HSPluseBaseForm;
    virtual bool isMonitoring() const = 0;
    // False when the page refused or the user declined.
    virtual bool startAxisDebug() = 0;
    virtual void stopAxisDebug() = 0;
    virtual void setUnit(const QString &unit) = 0;
    // The frame's scroll area viewport height.
    virtual void fitToHeight(int height) = 0;

signals:
    void sigMonitorLinkChanged(bool linked);
};

// One high-speed pulse output axis: its General and Home pages over the
// channel of the CPU's "Pulse_config" group, with unit, undo, clipboard and print.
class HSPulseForm : public Framebase, public ConfigFormOps
{
    Q_OBJECT
public:
    // The Debug tab's page comes from the "hardware.makeAxisDebugPage" command; without it the tab stays empty.
    HSPulseForm(PLC_Project *plc, const QString &name, int axisIndex, QWidget *parent = nullptr);
    ~HSPulseForm() override;

    void open(QDomElement &element) override;
    void save(QDomDocument *document, QDomElement *element) override;
    void copy() override;
    void paste() override;
    void print() override;
    void onActive(bool active) override;
    void onModyfiyTreeName(QTreeWidgetItem *item) override;

    bool recordsChanges() const override { return m_recording; }
    void setRecordsChanges(bool on) override { m_recording = on; }
    QTabWidget *axisTabs() const override { return m_tabs; }

    void commitChange(bool withTab);
    QByteArray parameterBytes();
    QString unitText() const;
    void applyUnit(const QString &unit);
    void reloadPages();
    void refreshPageDisplays();
    // The print page body without showing it.
    QString printBody();
    QString printTitle() const;

    int axisIndex() const { return m_axisIndex; }
    menubase *parameterGroup() const { return m_group; }
    HSPulseHWConfForm *hardwarePage() const { return m_hardwarePage; }
    // What the build checks of the axis, as its pages hold it.
    HardwareBuildSettings::Axis buildSettings() const;
    HSPulseHomeForm *homingPage() const { return m_homingPage; }
    HSPulseDebugPage *debugPage() const { return m_debugPage; }
    QList<QComboBox *> pinCombos() const { return m_combos; }
    QUndoStack *stack() const { return m_stack; }
    QComboBox *unitBox() const { return m_unitBox; }
    QCheckBox *disconnectOnLeaveBox() const { return m_disconnectOnLeave; }
    QPushButton *undoButton() const { return m_undo; }
    QPushButton *redoButton() const { return m_redo; }
    QPushButton *pasteButton() const { return m_paste; }
    QPushButton *connectButton() const { return m_connect; }

signals:
    void sigOnUpdateCombox();

public slots:
    void on_tabWidget_currentChanged(int index);
    void on_btnCopy_clicked();
    void on_btnPaste_clicked();
    void on_comboBox_unit_currentIndexChanged(int index);
    void on_btnHighPulseUndo_clicked();
    void on_btnHighPulseRedo_clicked();
    void on_pushButton_connect_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<HSPluseBaseForm *> pages() const;
    void saveContent(QDomDocument &document, QDomElement &element);
    void takeSnapshot();
    void setUnitLabels();
    void renewRefVar();
    void storePages();
    void sizeDebugPage();
    void linkChanged(bool linked);

    QPointer<PLC_Project> m_plc;
    int m_axisIndex;
    QPointer<menubase> m_group;
    bool m_recording = false;
    QDomDocument m_snapshot;
    int m_snapshotTab = 0;
    QUndoStack *m_stack;
    QList<QComboBox *> m_combos;
    QTabWidget *m_tabs = nullptr;
    QComboBox *m_unitBox = nullptr;
    QCheckBox *m_disconnectOnLeave = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_redo = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_paste = nullptr;
    QPushButton *m_connect = nullptr;
    QLabel *m_unitLabel = nullptr;
    QScrollArea *m_debugArea = nullptr;
    HSPulseHWConfForm *m_hardwarePage = nullptr;
    HSPulseHomeForm *m_homingPage = nullptr;
    HSPulseDebugPage *m_debugPage = nullptr;
};
