/*
 * Declares the frame around a counter's settings page. A page derived from HSPluseBaseForm finds
 * this frame by walking up its parents, takes channelIndex() as the channel to read and write in
 * the group's parameters, and reports edits through onItemValueChanged().
 */
#pragma once

#include <hardware/rack/MenuBase.h>
#include <frames/Framebase.h>
#include <variables/tables/ConfigTableCommands.h>

#include <QDomDocument>
#include <QList>
#include <QPointer>

class HscConfig;
class QComboBox;
class QPushButton;
class QScrollArea;
class QUndoStack;

// One high-speed counter: its settings page over the channel of the CPU's
// "pulsecount_config" group, with undo, clipboard, print and its HSC_REF.
class HSCForm : public Framebase, public ConfigFormOps
{
    Q_OBJECT
public:
    HSCForm(PLC_Project *plc, const QString &name, int channelIndex, QWidget *parent = nullptr);

    void open(QDomElement &element) override;
    void save(QDomDocument *document, QDomElement *element) override;
    void copy() override;
    void paste() override;
    void print() override;

    // The flag starts out false, so edits made while the frame is being filled are not reported as
    // recordable until it is switched on.
    bool recordsChanges() const override { return m_initialised; }
    void setRecordsChanges(bool on) override { m_initialised = on; }

    QByteArray parameterBlock();
    void reloadPage();
    void reloadFromModel();
    void refreshPageView();
    QString printBody();
    QString printTitle() const;

    int channelIndex() const { return m_channelIndex; }
    HscConfig *page() const { return m_page; }
    menubase *parameterGroup() const { return m_group; }
    // The list is a copy, but its pointers still refer to the live combo boxes.
    QList<QComboBox *> pinCombos() const { return m_combos; }
    // The page as it stands is the counter's starting state: stored, with nothing to undo.
    void startFromPage();
    QUndoStack *stack() const { return m_stack; }
    QPushButton *undoButton() const { return m_undo; }
    QPushButton *redoButton() const { return m_redo; }
    QPushButton *pasteButton() const { return m_paste; }

signals:
    void sigOnUpdateCombox();

public slots:
    // HSPluseBaseForm::connectPageSignals calls this directly for edits on a page owned by this
    // frame.
    void onItemValueChanged();
    void onModyfiyTreeName(QTreeWidgetItem *treeItem) override;
    void on_btnHighPulseRedo_clicked();
    void on_btnHighPulseUndo_clicked();
    void on_btnPaste_clicked();
    void on_btnCopy_clicked();
    void onActive(bool bActive) override;

private:
    void takeSnapshot();
    void renewRefVar();

    // QPointer turns null when the project object is destroyed, so test it before use; m_group
    // behaves the same way.
    QPointer<PLC_Project> m_plc;
    int m_channelIndex;
    bool m_initialised = false;
    QList<QComboBox *> m_combos;
    QDomDocument m_snapshot;
    HscConfig *m_page = nullptr;
    QUndoStack *m_stack;
    QPointer<menubase> m_group;
    QScrollArea *m_area = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_redo = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_paste = nullptr;
};
