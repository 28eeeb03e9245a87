/*
 * Declares the dialog that holds one proposal as editable state and turns it into results for its
 * caller. The slot tree and the two variable tables carry the user's edits; the collect methods
 * read them back into JSON, and replanProposal() merges that JSON into a new plan kept in
 * m_currentMappings. accept() checks the slots and names, re-plans one last time and copies the
 * working fields into the result fields. The caller must therefore read the result accessors after
 * the run has ended, together with its return code.
 */
#pragma once

#include "ProposalChannels.h"

#include <hardware/ops/ChannelAddresses.h>
#include <hardware/ops/ProposalMerge.h>

#include <QByteArray>
#include <QDialog>
#include <QMessageBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

// Forward declarations are enough here because these types appear just as pointers. A source file
// that calls into one of them includes its header itself, as ProposalAccept.cpp does for QTimer
// and QPushButton.
class Hardwareconfig;
class PLC_Project;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The modal review of the hardware part of an assistant's proposal: the slot
// tree of installed and proposed modules with their channels, the hardware and
// user variables, re-planned after every edit. Nothing in the project changes
// here; the caller reads the accessors after the run (1 confirm, 2 propose
// again, 0 declined).
class HardwareConfigProposalDialog : public QDialog
{
    Q_OBJECT
public:
    // The answers of askInsufficientIoChoice(). ResolveManually is also what a box closed without
    // a button press yields, so accept() then keeps the dialog open.
    enum InsufficientIoChoice { ResolveManually = 0, ContinueWithAi = 1, ContinueAnyway = 2 };

    HardwareConfigProposalDialog(PLC_Project *plc, Hardwareconfig *frame, const QJsonArray &existingSlots,
                                 const QJsonArray &proposedSlotChanges, int maxSlots, const QJsonArray &satisfiedByExisting,
                                 const QJsonArray &requirementMappings, const QJsonArray &skippedRequirements,
                                 QWidget *parent, const QJsonObject &requestArgs, const QJsonObject &proposeResult);
    ~HardwareConfigProposalDialog() override;

    // Does more than close: it can return with the dialog still open after a failed check, or end
    // the run through done(2) instead of the base class.
    void accept() override;

    // Assigned twice in accept(): first the validated slots, then the modules read again after the
    // last re-plan. The later value is the one a caller sees.
    QJsonArray proposedSlots() const { return m_proposedSlots; }
    // The mappings as they stood at confirmation, while currentMappings() returns the working copy
    // that the dialog plans with.
    QJsonArray requirementMappings() const { return m_resultMappings; }
    QJsonArray userVariables() const { return m_userVariables; }
    QJsonObject pulseWizard() const;
    // True when the user chose to go on in spite of reported allocation issues; issueSummary()
    // then holds the same text the user was shown.
    bool continuedAnyway() const { return m_continuedAnyway; }
    QString issueSummary() const { return m_issueSummary; }
    // The analysis worded for the assistant. accept() fills it just before it ends the run with
    // code 2.
    QString refineAnalysis() const { return m_refineAnalysis; }
    QString feedbackText() const;
    int maxSlots() const { return m_maxSlots; }
    QStringList expansionModules() const { return m_expansionModules; }
    QJsonArray proposedSlotChanges() const { return m_proposedSlotChanges; }
    QJsonArray currentMappings() const { return m_currentMappings; }
    QJsonArray unsupportedAssignments() const { return m_unsupportedAssignments; }

    // A message box whose text is always plain: the names in it come from the assistant.
    static QMessageBox::StandardButton showMessage(int kind, QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QLabel *makeAuditBanner(QWidget *parent, const QString &text);
    static void showAuditWarning(HardwareConfigProposalDialog *dialog, const QString &text);
    static InsufficientIoChoice askInsufficientIoChoice(QWidget *parent, const QString &userText);

    static QComboBox *makeKindSelector(const QStringList &kindIds, const QString &current);
    static QComboBox *makeTypeSelector(const QString &type);
    static QString currentKind(const QComboBox *selector);
    static void fillHardwareVariableTable(QTableWidget *table, const QJsonArray &rows, const QStringList &kindIds,
                                          int nameColumnWidth);
    static void fillUserVariableTable(QTableWidget *table, const QJsonArray &rows, int nameColumnWidth);
    static void addHardwareVariableRow(QTableWidget *table, const QStringList &kindIds, const QString &name,
                                       const QString &kind, const QString &comment);
    static void addUserVariableRow(QTableWidget *table, const QString &name, const QString &type, const QString &comment);
    static QList<int> selectedRows(const QTableWidget *table);
    static bool nameInColumn(const QTableWidget *table, int column, const QString &name, int skipRow);

    // Mapping comparisons that decide how much of the views a re-plan rewrites.
    static bool sameBinding(const QJsonObject &a, const QJsonObject &b);
    static bool sameMappings(const QJsonArray &a, const QJsonArray &b);
    static bool onlyNamesChanged(const QJsonArray &a, const QJsonArray &b);
    // The positions (earlier, later) of proposed slot changes that name the same slot number.
    static QList<QPair<int, int>> slotConflicts(const QJsonArray &slotChanges);

    // Slot editing and re-planning, run by the buttons and the timer.
    void rebuildSlotTree();
    void scheduleReplan();
    // True when the merge answered and its plan was taken over.
    bool replanProposal();
    // Must run before anything that checks m_proposedSlotChanges, so that the list agrees with
    // what the tree displays.
    void collectProposedSlotsFromTree();
    // Can renumber slots, so slotConflicts() has to look at the list first; afterwards two modules
    // on one slot number could no longer be told from a deliberate choice.
    void normalizeProposedSlots();
    QJsonArray currentSlotLayout() const;
    QJsonArray collectHardwareVariables() const;
    QJsonArray collectUserVariables() const;
    // On false, message holds the text that accept() shows to the user before it gives up the
    // confirmation.
    bool validateVariableNames(QString *message) const;

    void onAddSlot();
    void onDeleteSlot();
    void onAddHardwareVariable();
    void onRemoveHardwareVariables();
    void onConvertToUserVariable();
    void onAddUserVariable();
    void onRemoveUserVariables();
    void onConvertToHardwareVariable();
    void onContinueRefining();
    void showRequestJson();

private:
    void loadPulseWizardAddresses();
    void ensureMergeCache();
    QJsonObject mergeProposal(const QJsonArray &slotLayout, const QJsonArray &variables, const QJsonObject &document,
                              const QJsonArray &hints);
    void refreshChannelVariableNames(const QJsonArray &mappings);
    void rewireSlotModuleSelectors();
    void rewireHardwareKindSelectors();
    void onHardwareKindChanged(QComboBox *selector);
    void convertVariables(bool toUser);
    void removeVariables(QTableWidget *table, const QString &nothingSelected);
    bool slotHasOccupiedChannels(const QTreeWidgetItem *item) const;
    void addSlotItem(const ProposalSlotEntry &entry);
    QWidget *addTabPage(QVBoxLayout *mainLayout, const QString &title, QVBoxLayout **pageLayout);
    // The handlers are pointers to members that take nothing and return void. A method with
    // another signature, such as replanProposal() with its bool result, can't be passed directly.
    void makeVariableButtonRow(QVBoxLayout *layout, const QString &addText, void (HardwareConfigProposalDialog::*onAdd)(),
                               const QString &removeText, void (HardwareConfigProposalDialog::*onRemove)(),
                               const QString &thirdText, void (HardwareConfigProposalDialog::*onThird)(),
                               const QStringList &objectNames);
    // Replans at once after a slot change: the next merge counts the layout as changed.
    void replanAfterSlotChange();

    QTreeWidget *m_slotTree = nullptr;
    QTabWidget *m_sectionTabs = nullptr;
    QTableWidget *m_hardwareVariableTable = nullptr;
    QTableWidget *m_userVariableTable = nullptr;
    Hardwareconfig *m_hardwareconfig = nullptr;
    // The modules that may be confirmed: accept() refuses a proposed module whose trimmed name
    // isn't in this list.
    QStringList m_expansionModules;
    QStringList m_ioKindIds;
    QMap<QString, QString> m_moduleTypes;
    QList<QTreeWidgetItem *> m_proposedSlotItems;
    // Positive slot numbers in here count as taken when accept() checks the proposed ones.
    QJsonArray m_existingSlots;
    // The working list of proposed modules. accept() reads the keys "slot" and "module" of each
    // entry, and the positions from slotConflicts() index into it.
    QJsonArray m_proposedSlotChanges;
    QJsonArray m_skippedRequirements;
    QJsonArray m_unsupportedAssignments;
    QString m_plcFamily;
    AddressSet m_projectAddressSet;
    AddressSet m_pulseAddressSet;
    QJsonArray m_proposedSlots;
    QJsonArray m_currentMappings;
    QJsonArray m_resultMappings;
    QJsonArray m_userVariables;
    QJsonArray m_requestUserVariables;
    bool m_replanning = false;
    bool m_hardwareTableWatched = false;
    QSet<int> m_wiredKindSelectorRows;
    // Stopped in accept() before the final re-plan, so a pending timeout can't start another one
    // behind the confirmation.
    QTimer *m_replanTimer = nullptr;
    HardwareConfigOps::MergeCache m_mergeCache;
    QByteArray m_lastSlotsJson;
    // The highest slot number that can be confirmed. With 8, slots 1 to 8 pass; with the initial
    // 0, no proposed slot does.
    int m_maxSlots = 0;
    int m_nextHardwareVariableNumber = 1;
    int m_hardwareNameColumnWidth = 240;
    int m_userNameColumnWidth = 240;
    QJsonObject m_requestArgs;
    // May be empty, in which case accept() skips the allocation analysis and confirms without the
    // question about insufficient IO.
    QJsonObject m_proposeResult;
    QPlainTextEdit *m_feedbackEdit = nullptr;
    QString m_refineAnalysis;
    QString m_issueSummary;
    bool m_continuedAnyway = false;
    // Raised just around the re-plan in accept() and lowered right after it, so that later edits
    // re-plan in the usual way.
    bool m_suppressAutoAddModule = false;
};
