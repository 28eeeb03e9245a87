#pragma once

#include "ChartCardActions.h"
#include "ChartRowReservations.h"
#include "ChatMessageNode.h"

#include <QIcon>
#include <QJsonObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ChartSessionBackup {
struct TurnBackupStart;
}
class AgentChart;
class AgentSession;
class ChartComposerInputShell;
class ChartLiveTurnView;
class ChartSessionVirtualList;
class ChartUiPulse;
class ChartUserRegistry;
class QAbstractScrollArea;
class QCheckBox;
class QComboBox;
class ChartProjectRulesBar;
class QFrame;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPlainTextEdit;
class QToolButton;
class QUrl;
class QWheelEvent;
class QVBoxLayout;

// The view of one chat session: the conversation list, the composer in which
// the next request is written with its frame references, the mode switch, and
// the two objects that carry the conversation: the session document and the
// agent facade. Locked while its history loads; a send writes a whole-project
// archive of the turn into the session's folder before the agent gets it.
class ChartSessionPane : public QWidget
{
    Q_OBJECT
public:
    ChartSessionPane(ChartUserRegistry *registry, const QString &sessionId, const QString &title,
                     QWidget *parent = nullptr);
    ~ChartSessionPane() override;

    QString sessionId() const { return m_sessionId; }
    QString sessionTitle() const { return m_title; }
    void setSessionTitle(const QString &title);
    bool hasRealTitle() const { return m_hasRealTitle; }
    // False for an empty title and the placeholder titles of a new chat.
    static bool isRealTitle(const QString &title);
    // The round red stop mark with a white square, on a pixmap of at least 12 pixels.
    static QPixmap makeStopIcon(int size);
    // A "system" message (any case, blanks around) whose content begins with "[[HISTORY_SUMMARY]]".
    static bool isHistorySummaryMessage(const QJsonObject &message);

    QPlainTextEdit *composer() const { return m_composer; }
    ChartComposerInputShell *inputShell() const { return m_inputShell; }
    QToolButton *actionButton() const { return m_actionButton; }
    QComboBox *modeCombo() const { return m_modeCombo; }
    QCheckBox *auditCheck() const { return m_auditCheck; }
    ChartSessionVirtualList *conversationList() const { return m_list; }
    ChartLiveTurnView *liveTurn() const { return m_liveTurn; }
    ChartUiPulse *uiPulse() const { return m_pulse; }
    AgentSession *session() const { return m_session; }
    AgentChart *agentChart() const { return m_agentChart; }

    // Frame paths handed over by the chat window become reference tokens at the
    // cursor; while the history loads they wait for the composer.
    void insertFramePaths(const QStringList &paths);
    // Fills the composer with the text and keeps the extras for the next send; never sends.
    void prefillComposer(const QString &text, const QJsonObject &extras);
    void focusComposer();
    // The composer shows the text; its image tokens go to the image strip.
    void setComposerText(const QString &text);
    // The bubble's revert button: the message and all later ones leave the chat, the project goes back.
    void revertMessage(QFrame *shell);
    QFrame *inlineEditShell() const;
    // In Tool Test mode: the composer's "Name {json}" runs that tool on the open project, without the model.
    void runToolTest(const QString &text);

    // The message nodes the rows are drawn from: one per user message and one per assistant turn.
    // A user bubble's "msgNodeIndex" is its node's index; archived nodes stay after a revert.
    const QVector<ChatMessageNode> &messageNodes() const { return m_nodes; }
    // The nodes again from the session's messages; a reverted node and its archived successors stay.
    void rebuildTranscript();
    // Cuts the nodes from start on, deletes the project archives they name and draws the rows again.
    void dropNodesFrom(int start);
    void relayoutConversation();
    bool isAgentBusy() const;
    bool isReplyRunning() const;
    // The bubble's revert button shows only on a collapsed, live bubble while the agent is idle.
    void updateUndoButton(QFrame *shell);
    // The message of the bubble has a project backup of its own to go back to.
    bool hasOwnBackup(const QFrame *shell) const;
    // Idempotent stop before deletion: no handler acts any more.
    void shutdown();
    bool isClosing() const { return m_closing; }
    bool followsBottom() const { return m_followBottom; }
    // Arms the coalesced refresh of the row heights on the pulse.
    void scheduleRowRefresh();
    bool rowRefreshPending() const;

    // A "corvid" link of a reply opens a frame of the open project or the review of the AI's changes;
    // other links go to the rich renderer's guarded opening.
    void handleConversationLink(QWidget *parent, const QUrl &url);
    void openFrameFromCard(const QString &framePath);
    // Scrolls an inner text area by a wheel event; false when it has no range to scroll.
    static bool scrollAreaByWheel(QAbstractScrollArea *area, QWheelEvent *event);
    static QFrame *enclosingUserShell(QWidget *widget);
    static bool isBubbleTextWidget(QWidget *widget);

    bool historyLoading = true;
    bool composerLocked = true;
    // Extras merged into the next sent message; a key the send sets itself wins.
    QJsonObject pendingExtras;
    // How long a send waits for its attached documents' index before asking.
    int attachIndexGateTimeoutMs = 60000;
    bool gateRunning = false;
    // A refit of the composer also brings its caret into view; scrolling the composer up lets go of it.
    bool followCaret = true;

signals:
    void titleChanged(const QString &title);
    void historyLoadFinished();
    // A turn ended: its archives lie in the session's folder.
    void turnEnded();

public slots:
    void onSendClicked();
    void onComposerActionClicked();
    // The agent's tagged chunks and raw deltas, shown in the running turn.
    void onAgentStreamChunk(const QString &text);
    void onAgentAssistantStreamDelta(const QString &delta, bool reasoning);
    void onAgentTurnEnded();
    // Decisions taken on the cards of the conversation.
    void onPlcTargetSelected(const QString &plcName);
    void onRuntimeConnectSelected(const QString &plcName, const QString &action);
    void onPlanCardConfirmed(const QVector<int> &selectedStepIndices);
    void onPlanCardCancelled();
    void onPlanCardReviseRequested(const QString &feedback);
    void onRequirementReviewRequested();
    void onRequirementReviewSkipped();
    void onPlcTargetCreateRequested();
    void onHmiSimulateSelected(const QString &hmiRoot, const QString &action);
    void onHmiValidationFixDecided(bool modify);
    void onForceConfirmDecided(bool apply);
    void onAttachIndexGateProgress(int currentIndex, int totalCount, const QString &fileName, int elapsedSec,
                                   int timeoutSec);
    void onAttachIndexGateTimeout(int elapsedSec, int timeoutSec);
    void onAttachIndexGateCompleted(bool success, bool timedOut, bool cancelled);

private slots:
    // A turn that only takes the per-turn project backup and changes the project's comment, so that a
    // revert can be tried without the model. Reached through the meta-object only.
    void runBackupSimTurn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createSessionAndAgent(ChartUserRegistry *registry);
    void buildConversationList();
    QLabel *buildSaveFailureBar();
    // A session file that could not be read moved aside to a free name beside it; what to tell of it.
    QString keepDamagedSession(const QString &file, const QString &why);
    QString keepDamagedJournal(const QString &file, const QStringList &notes);
    QLabel *buildDamagedSessionBar();
    void refreshProjectRules();
    void buildComposer();
    void buildComposerActionRow(QLayout *row);
    void buildLoadingOverlay();
    void loadHistory();
    void settleHistory();
    void setLoadingOverlayVisible(bool visible);

    void applyProviderSettings();
    void applyMode();
    void applyUserSettings();
    void syncAuditToggle();
    void refreshModeState();
    void updateActionButton();
    void updateComposerPlaceholder();
    void fitComposerHeight();
    bool isToolTestMode() const;
    // In Tool Test mode a tool command in the composer runs at once, even while a reply runs.
    bool sendsToolTestCommand() const;
    void updateUndoButtons();

    void refreshRowHeights();

    // Conversation rows: the turns of the stored history, and bubbles added to the live turn.
    void addUserBubble(QWidget *turn, const ChatMessageNode &node, int nodeIndex);
    void addAssistantBubble(QWidget *turn, const QString &text);
    // Open: the node answers the latest user message, so its cards may still take a decision.
    void addAssistantNode(QWidget *turn, const ChatMessageNode &node, bool open = false);
    // A stored question with an offer or a review offer as its card; false when the segment is no card.
    // Text of the node before the card is placed first.
    bool addStoredCard(QWidget *turn, const ChatReplySegment &segment, bool archived, bool open,
                       const std::function<void()> &placeTextBefore);
    // Rows of the first count nodes, one per user node with the assistant nodes after it.
    void renderNodeRows(int count);
    // What makes the row of these nodes (the first at that index) again, as a lazy or a released row is made.
    std::function<QWidget *()> rowMaker(QVector<ChatMessageNode> nodes, int first);
    QWidget *buildNodeRow(const QVector<ChatMessageNode> &nodes, int firstIndex);
    void onLazyRowBuilt(QWidget *row);
    // After a user message was stored: the nodes again, the new message's node index returned. A
    // reverted node waiting to be sent again gives its place to the new message.
    int placeNewUserNode();
    int awaitingResendNode() const;
    // Whether the node is drawn archived: taken back by a revert, or the reverted message itself (from reverted, the
    // awaiting node), which waits for the next send.
    bool drawnArchived(int nodeIndex, int reverted) const;
    // The message of the session a user node stands for; -1 when it is no longer there.
    int messageIndexOfNode(int nodeIndex) const;
    // This session's own folder, the only place its archives may be deleted from.
    QString sessionFolder() const;
    // The folder of the agent's project as backups record it; empty without a project.
    QString openProjectFolder() const;
    void addTurnNotice(QWidget *turn, const QString &text);
    // The turn backup a worker writes: its md5 goes into the message when it is whole; a failed one is
    // said in its turn and stops the turn. Waits for the worker when it has not finished.
    void settleTurnBackup();
    // At the turn's end: settles a backup whose worker has finished; one still written is settled by its watcher,
    // with the notices in the row of its turn, so the window never sleeps until the archive is whole.
    void settleFinishedTurnBackup();
    void watchTurnBackup(ChartSessionBackup::TurnBackupStart started, const QString &backupId);
    // The model's reasoning of a stored reply, folded above it.
    void addThoughtBlock(QWidget *turn, const QString &reasoning);
    QWidget *addReviewOffer(QWidget *host, QVBoxLayout *layout, const QString &body, bool interactive);
    void rebuildTurnRows();
    void scrollToBottomIfFollowing();
    void onAgentBusyChanged(bool busy);
    void onAutoTitle(const QString &title);
    void finishTurnView();
    // The end of the turn that went idle, if it is still to be drawn; a send draws it first.
    void settlePendingTurnEnd();
    void confirmStopReply();
    void stopAndRestoreTurn();
    bool waitsForUser() const;
    // A decision card for a segment of the running turn; false when the segment is no card.
    bool buildDecisionCard(int kind, const QString &body, QWidget *host, QVBoxLayout *layout);
    ChartCardActions::AskUserPayload lastAskUserPayload(const QString &shownQuestion) const;
    template <typename Card>
    void lockCards();
    void sendUiActionTurn(const QString &text, const QJsonObject &extras);
    void lockReviewOffers();
    // The HMI simulation that project validation blocked waits for the user's decision on its fix card.
    void showValidationFixCard(const QString &hmiRoot, const QString &errors);
    void clearValidationFix();
    // The pending fix kept with the turn's user message, or removed with a null value.
    void storeValidationFix(const QJsonValue &fix);
    void sendHmiSimulateAnswer(const QString &text, const QString &hmiRoot, const QString &action);

    // Links, flow cards, screenshots and the input rules of the conversation.
    int flowCardWidth() const;
    bool addFlowReply(QWidget *turn, const QString &text);
    void wireConversationRow(QWidget *row);
    void watchStreamingBody();
    void captureScreenshot();
    bool filterConversationInput(QObject *watched, QEvent *event);
    bool handleComposerKey(QKeyEvent *key);
    bool pasteIntoComposer();
    // The pane's Copy: the focused widget's selection, else the first selection in the conversation's rows.
    void copySelection();
    void followComposerCaret();
    void keepCaretVisible(int readingAt);
    // The attach button: chosen files become image thumbnails or reference tokens of the composer.
    void attachFiles();

    void wireRevertButton(QFrame *shell);
    // The pane's input rules and the send button of the bubble's inline editor.
    void wireBubbleEditing(QFrame *shell);
    // A user bubble edited in place: the text can be changed and sent again; the session keeps the sent one.
    void beginInlineEdit(QFrame *shell, QPlainTextEdit *editor);
    // Saving keeps the message's image tokens; without saving the text of the edit's start comes back.
    void endInlineEdit(bool save);
    // The send button of an edited bubble: its text goes as a new message; while a reply runs, asks to stop.
    void resendFromBubble(QFrame *shell);
    // The node index of a user bubble that is not archived; -1 otherwise.
    int userNodeIndexOfShell(const QFrame *shell) const;
    // An inline edit's saved text becomes the user node's text and path tokens; the session is not changed.
    void setUserNodeText(int nodeIndex, const QString &text);
    // The selected text of a text view or a selectable label goes to the clipboard; false without a selection.
    static bool copyWidgetSelection(QWidget *widget);
    bool filterBubblePress(QWidget *widget, QMouseEvent *press);
    bool filterInlineEditInput(QObject *watched, QEvent *event);
    // The message goes into the composer; an open edit of this bubble only gets the focus.
    void takeUpUserMessage(QFrame *shell);
    void refitBubbleRow(QFrame *shell);
    // The whole project back to the archive, asking when it belongs to another folder; false with the reason.
    // True once the archive's files are the project's; unread then names the parts the open project could not
    // read again (empty when it read them all). The archive is that of the user message, whose recorded MD5 it
    // must still have. told lists what else the restore has to say (the user's files it kept under new names,
    // links it left as they lie).
    bool restoreProjectFromArchive(const QString &archive, const QJsonObject &message, QString *reason,
                                   QString *unread, QStringList *told);
    // A stored turn without its reply (the IDE ended while it ran) says what that means for its writes.
    void noteCutOffTurn();
    // Holds the message in the read-only composer until its documents are indexed.
    void startAttachIndexGate(const QStringList &files);
    void endAttachIndexGate();

    QString m_sessionId;
    QString m_title;
    ChartUserRegistry *m_registry = nullptr;
    AgentSession *m_session = nullptr;
    AgentChart *m_agentChart = nullptr;
    bool m_hasRealTitle = false;
    bool m_autoTitlePending = false;

    ChartSessionVirtualList *m_list = nullptr;
    ChartLiveTurnView *m_liveTurn = nullptr;
    ChartUiPulse *m_pulse = nullptr;
    bool m_followBottom = true;
    bool m_scrollGuard = false;
    ChartComposerInputShell *m_inputShell = nullptr;
    QPlainTextEdit *m_composer = nullptr;
    QComboBox *m_modeCombo = nullptr;
    QCheckBox *m_auditCheck = nullptr;
    QToolButton *m_actionButton = nullptr;
    QIcon m_stopIcon;
    QWidget *m_loadingOverlay = nullptr;
    QLabel *m_saveFailureBar = nullptr;
    ChartProjectRulesBar *m_rulesBar = nullptr;
    QString m_damagedSessionText;
    bool m_keepsDamagedFile = false;
    QLabel *m_spinner = nullptr;

    // The row of a turn that waits for the user's answer, continued by the next send.
    QPointer<QWidget> m_waitingTurn;
    struct PendingTurnBackup;
    std::shared_ptr<PendingTurnBackup> m_pendingBackup;
    // "hmi" when the target card on display picks an HMI.
    QString m_plcTargetCreateKind;
    // Assistant nodes from this index on answer the latest user message.
    int m_openNodesFrom = 0;
    QString m_validationFixRoot;
    QString m_validationFixErrors;
    QStringList m_pathsWhileLoading;
    ChartHistorySettle m_historySettle;

    QVector<ChatMessageNode> m_nodes;
    // Backup simulation turns tried; a failed backup gives its number back.
    int m_backupSimRound = 0;

    bool m_closing = false;
    bool m_turnEnding = false;
    bool m_turnEndPending = false;
    QPointer<QObject> m_gateController;
    QPointer<QWidget> m_gateRow;
    QPointer<QLabel> m_gateLabel;
    // The held message goes out without asking the index again.
    bool m_gatePassed = false;
    // At most one bubble is edited in place.
    QPointer<QFrame> m_inlineEditShell;
    QPointer<QPlainTextEdit> m_inlineEditor;
    bool m_closingInlineEdit = false;
    // The send the gate holds, as it was when the user sent it.
    QString m_heldSendText;
};
