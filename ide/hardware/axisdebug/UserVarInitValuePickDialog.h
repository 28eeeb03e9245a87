/*
 * Lets the user tick user variables in a tree and write one value into the Init Value of the
 * ticked numeric ones. The ticks travel as lists of InitVarCheckEntry: the caller hands one in,
 * reads one back from the dialog, and the two free functions store such lists in a project's XML,
 * one element for each kind. Combo boxes and a search field sit beside the tree, which has a
 * filter proxy and a check proxy. Undo commands gather in m_pending while the dialog is open.
 */
#pragma once

#include <QDialog>
#include <QDomDocument>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QString>

class PLC_Project;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeView;
class QUndoCommand;
class QUndoStack;
class UserVarInitCheckProxy;
class UserVarInitFilterProxy;
class UserVarTreeView;

// A remembered check: the tab, the variable's path in it and its type text then.
struct InitVarCheckEntry
{
    QString tab;
    QString path;
    QString type;

    bool sameAs(const InitVarCheckEntry &other) const;
};
using InitVarCheckList = QList<InitVarCheckEntry>;
bool sameChecks(const InitVarCheckList &a, const InitVarCheckList &b);

// Kind 0 the position's list ("InitVarChecksPosition"), 1 the speed's ("InitVarChecksSpeed").
InitVarCheckList readInitVarChecks(const QDomElement &element, int kind);
// Pass the same kind here and to readInitVarChecks(), because the kind picks the element name and
// so keeps the position's list apart from the speed's.
void writeInitVarChecks(QDomDocument &document, QDomNode element, int kind, const InitVarCheckList &entries);

// Writes one value into the Init Value of the checked numeric user variables;
// every Set of one opening becomes a single undo step when the dialog closes.
class UserVarInitValuePickDialog : public QDialog
{
    Q_OBJECT
public:
    UserVarInitValuePickDialog(PLC_Project *project, const QString &value, int kind, const InitVarCheckList &checks,
                               QWidget *parent = nullptr);
    ~UserVarInitValuePickDialog() override;

    // Both lists come back by value, so a caller can keep them after the dialog is destroyed.
    InitVarCheckList resultChecks() const { return m_result; }
    InitVarCheckList workingChecks() const { return m_working; }
    QString currentTabName() const { return m_tabName; }

    QLineEdit *valueField() const { return m_valueEdit; }
    QLabel *valueLabel() const { return m_valueLabel; }
    QLabel *selectedLabel() const { return m_selectedLabel; }
    QLineEdit *selectionField() const { return m_selectedEdit; }
    QComboBox *tabCombo() const { return m_tabCombo; }
    QComboBox *typeCombo() const { return m_typeCombo; }
    QLineEdit *searchField() const { return m_searchEdit; }
    QToolButton *caseButton() const { return m_caseButton; }
    QLabel *matchLabel() const { return m_matchLabel; }
    QToolButton *previousButton() const { return m_prevButton; }
    QToolButton *nextButton() const { return m_nextButton; }
    QTreeView *tree() const { return m_tree; }
    UserVarInitCheckProxy *checkProxy() const { return m_checkProxy; }
    UserVarInitFilterProxy *filterProxy() const { return m_filterProxy; }
    QPushButton *button(const QString &text) const;

    // QDialog sends accept(), reject() and the window's close button through done(), so this one
    // override sees every normal way of closing.
    void done(int result) override;

public slots:
    void onTabComboChanged(int index);
    void onApplyClicked();
    void onResetClicked();
    void onSelectAllClicked();
    void onInvertSelectClicked();
    void onTypeFilterChanged(int index);
    void onFuzzyTextChanged(const QString &text);
    void onCaseSensitiveToggled(bool on);
    void onFindPrevClicked();
    void onFindNextClicked();

protected:
    // Sees events only of objects that installed this dialog as their filter. Returning true stops
    // the event there.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillTabCombo();
    UserVarTreeView *currentView() const;
    void showTabColumns();
    void rebuildTypeFilterCombo();
    void expandGroups();
    void fitColumnWidths();
    void refreshMatches();
    void goToMatch(int n);
    void updateSelectionSummary();
    void elideSelectionText();
    void rememberTabChecks();
    void restoreTabChecks();
    void revertPendingSets();
    QList<QModelIndex> visibleCheckableIndexes() const;
    void message(int kind, const QString &title, const QString &text);

    // Turns null by itself if the project is destroyed while the dialog is open.
    QPointer<PLC_Project> m_project;
    QString m_value;
    QString m_openingValue;
    int m_kind = 0;
    InitVarCheckList m_working;
    InitVarCheckList m_opening;
    InitVarCheckList m_result;
    QString m_tabName;
    bool m_populating = false;
    bool m_typeComboUpdating = false;
    // A QUndoStack owns a command from push() on. Until then the raw pointers here are the only
    // hold on them, so each must be pushed or deleted exactly once.
    QList<QUndoCommand *> m_pending;
    QPointer<QUndoStack> m_undoStack;

    QLabel *m_valueLabel = nullptr;
    QLineEdit *m_valueEdit = nullptr;
    QLabel *m_selectedLabel = nullptr;
    QLineEdit *m_selectedEdit = nullptr;
    QComboBox *m_tabCombo = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QToolButton *m_caseButton = nullptr;
    QLabel *m_matchLabel = nullptr;
    QToolButton *m_prevButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    QTreeView *m_tree = nullptr;
    UserVarInitCheckProxy *m_checkProxy = nullptr;
    UserVarInitFilterProxy *m_filterProxy = nullptr;
    QString m_selectionText;
    // Plain model indexes, not persistent ones: they are good only until the model changes, after
    // which the matches must be collected again.
    QList<QModelIndex> m_matches;
    // Position in m_matches, -1 for none, so it has to change whenever that list does.
    int m_currentMatch = -1;
};
