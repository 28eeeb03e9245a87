/*
 * Builds one chat's page, the conversation list above and the composer below, and ties it to the
 * session that stores the chat and the agent that answers it. Session and agent are made first,
 * because the list, the composer and the warning bars connect to them or read what loading found.
 * The history is laid out later from the event loop, and input stays locked until the list's
 * scroll range holds still. Streamed text goes to the live turn view, while a pulse object paces
 * the measuring of rows. Once shutdown sets m_closing, layout callbacks that are still queued
 * return without touching the rows.
 */
#include "ChartSessionPane.h"

#include "ChartProjectRulesBar.h"

#include "ChartComposerInputShell.h"
#include "ChartLiveTurnView.h"
#include "ChartPathTokens.h"
#include "ChartReplySegments.h"
#include "ChartUiPulse.h"

#include <agent/AgentV2Util.h>
#include <agent/attachments/AttachDocSendGate.h>
#include <agent/ChartNestedLoopGuard.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/SessionJournal.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/McpPluginRegistry.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolUtil.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QDir>
#include <QVBoxLayout>

namespace {

// Distance in pixels from the end of the list within which the view still counts as being at the
// bottom. With a maximum of 1000, a value of 940 leaves 60 and goes on following new text; 930
// leaves 70 and stops following.
constexpr int followMargin = 64;

const char kComposerStyle[] =
    "QPlainTextEdit { background: transparent; font-size: 14px; color: #111; border: none; "
    "selection-background-color: #0078d7; selection-color: #ffffff; }QPlainTextEdit:focus { outline: none; }"
    "QPlainTextEdit QScrollBar:vertical { width: 8px; margin: 0; background: transparent; }"
    "QPlainTextEdit QScrollBar::handle:vertical {  background: #c8c8c8; border-radius: 4px; min-height: 24px; }"
    "QPlainTextEdit QScrollBar::add-line:vertical, QPlainTextEdit QScrollBar::sub-line:vertical {  height: 0; }";

const char kModeComboStyle[] =
    "QComboBox {  border: 1px solid #d0d0d0;  border-radius: 10px;  padding: 1px 16px 1px 8px;  background: #f4f4f4;  "
    "color: #333;  font-size: 12px;  min-height: 18px;  max-height: 22px;}QComboBox:hover { background: #eaeaea; }"
    "QComboBox::drop-down {  subcontrol-origin: padding;  subcontrol-position: center right;  width: 14px;  border: "
    "none;}QComboBox::down-arrow {  width: 0; height: 0;  border-left: 4px solid transparent;  border-right: 4px solid "
    "transparent;  border-top: 4px solid #333;}QComboBox QAbstractItemView {  border: 1px solid #d0d0d0;  background: "
    "#fff;  outline: 0;  padding: 1px 0;}QComboBox QAbstractItemView::item {  min-height: 18px;  max-height: 22px;  "
    "padding: 1px 8px;}QComboBox QAbstractItemView::item:selected {  background: #eaeaea;}";

// The selectors go by object name, so they must match the name that buildComposerActionRow gives
// the check box; renaming one alone drops the style.
const char kAuditStyle[] =
    "QCheckBox#ChartSessionSemanticAuditCheck {  color: #3c3c3c;  font-size: 12px;  spacing: 6px;  background: "
    "transparent;}QCheckBox#ChartSessionSemanticAuditCheck::indicator {  width: 14px;  height: 14px;}";

const char kIconButtonStyle[] =
    "QToolButton {  border: none;  border-radius: 6px;  background: transparent;  padding: 0;  min-width: 28px;  "
    "max-width: 28px;  min-height: 28px;  max-height: 28px;}QToolButton:hover { background: rgba(0,0,0,0.06); }"
    "QToolButton:pressed { background: rgba(0,0,0,0.10); }";

// The radius is half of the 28 pixel side, which makes the button a full circle; a change of size
// needs a change of radius too.
const char kSendStyle[] =
    "QToolButton {  border: none;  border-radius: 14px;  background: #1e1e1e;  color: #fff;  font-size: 15px;  "
    "font-weight: bold;  padding: 0;  min-width: 28px;  max-width: 28px;  min-height: 28px;  max-height: 28px;}"
    "QToolButton:hover { background: #333; }";

const char kStopStyle[] =
    "QToolButton {  border: none; background: transparent; padding: 0;  min-width: 28px; max-width: 28px;  "
    "min-height: 28px; max-height: 28px;}QToolButton:hover { background: rgba(0,0,0,0.06); border-radius: 14px; }";

// The button belongs to its parent widget. The caller still has to place it in a layout and
// connect its click.
QToolButton *iconButton(QWidget *parent, const char *name, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(18, 18));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(28, 28);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setStyleSheet(QLatin1String(kIconButtonStyle));
    return button;
}

} // namespace

// The order of the build steps matters. createSessionAndAgent comes first: buildConversationList
// and buildSaveFailureBar connect to the objects it makes, and buildDamagedSessionBar shows the
// text it may have set. It may also replace m_title with the stored one.
ChartSessionPane::ChartSessionPane(ChartUserRegistry *registry, const QString &sessionId, const QString &title,
                                   QWidget *parent)
    : QWidget(parent), m_sessionId(sessionId.trimmed()), m_title(title.trimmed()), m_registry(registry)
{
    setObjectName(QStringLiteral("ChartSessionPane"));
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("#ChartInputShell, #ChartUserShell {  background: #fff;  border: 1px solid "
                                 "#e0e0e0;  border-radius: 10px;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    createSessionAndAgent(registry);
    buildConversationList();
    buildComposer();
    auto *outer = new QWidget(this);
    outer->setObjectName(QStringLiteral("ChartComposerOuter"));
    outer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(10, 0, 24, 4);
    outerLayout->setSpacing(0);
    outerLayout->addWidget(m_inputShell);
    layout->addWidget(buildDamagedSessionBar(), 0);
    layout->addWidget(m_list, 1);
    m_rulesBar = new ChartProjectRulesBar(this);
    layout->addWidget(m_rulesBar, 0);
    layout->addWidget(buildSaveFailureBar(), 0);
    layout->addWidget(outer, 0);
    buildLoadingOverlay();
    // The shortcut works while the focus is in this pane or one of its children, so two panes in
    // the same window do not compete for the copy key.
    auto *copy = new QShortcut(QKeySequence::Copy, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, this, &ChartSessionPane::copySelection);

    // Asked only now, since loading the session may have replaced the title that was passed in.
    m_hasRealTitle = isRealTitle(m_title);
    // Input stays locked until settleHistory ends the load; it undoes both this and the read-only
    // state.
    m_inputShell->setEnabled(false);
    m_composer->setReadOnly(true);
    refreshModeState();
    updateComposerPlaceholder();
    // Run from the event loop, after the constructor has returned, so that the caller can connect
    // to historyLoadFinished and give the pane its size first.
    QTimer::singleShot(0, this, &ChartSessionPane::loadHistory);

    // The callback captures nothing and gets the pane back as an argument. It uses m_pulse, so the
    // registration has to follow buildConversationList, and shutdown takes it back before the pane
    // goes.
    ChartNestedLoopGuard::registerPane(this, [](QObject *pane, bool nested) {
        static_cast<ChartSessionPane *>(pane)->m_pulse->onNestedLoopChanged(nested);
    });
}

// shutdown does its work once, so it does no harm if the owner has already called it.
ChartSessionPane::~ChartSessionPane()
{
    shutdown();
}

// Tells a title worth keeping from a placeholder. The placeholder is compared in the current
// translation, in English and in Chinese, so a chat saved under one interface language is still
// seen as untitled under another. A blank title is not real either.
bool ChartSessionPane::isRealTitle(const QString &title)
{
    const QString trimmed = title.trimmed();
    return !trimmed.isEmpty() && trimmed != tr("New chat") && trimmed != QLatin1String("New chat")
           && trimmed != QStringLiteral("\u65B0\u5BF9\u8BDD");
}

void ChartSessionPane::setSessionTitle(const QString &title)
{
    m_title = title.trimmed();
}

// Draws a red disc with a white rounded square in its centre. At size 28 the square is (280 + 13)
// / 28 = 10 pixels wide and starts at (28 - 10) / 2 = 9. At the smallest size, 12, the division
// gives 4, so the floor of 5 applies and the square starts at 3.5.
QPixmap ChartSessionPane::makeStopIcon(int size)
{
    const int s = qMax(size, 12);
    QPixmap pixmap(s, s);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(185, 28, 28));
    painter.drawEllipse(QRectF(0, 0, s, s));
    const int c = qMax((s * 10 + 13) / 28, 5);
    const qreal offset = (s - c) / 2.0;
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(offset, offset, c, c), 1.5, 1.5);
    return pixmap;
}

// Makes the session, loads it from its file if there is a registry, and then makes the agent on
// top of it. Without a registry no storage file is set and nothing is loaded. The agent comes
// after the load, so it is handed a session that already holds its history.
void ChartSessionPane::createSessionAndAgent(ChartUserRegistry *registry)
{
    m_session = new AgentSession(this);
    m_session->setId(m_sessionId);
    m_session->setTitle(m_title);
    if (registry) {
        const QString sessions = registry->ensureSessionsDir();
        ChartSessionBackup::ensureSessionDir(sessions, m_sessionId);
        m_session->setStorageFile(ChartSessionBackup::sessionFilePath(sessions, m_sessionId));
        // A missing file is a new chat; a damaged one is kept aside, so that this chat's saves do not write over it.
        QString loadError;
        if (!m_session->load(&loadError) && loadError != QLatin1String("not_found"))
            m_damagedSessionText = keepDamagedSession(m_session->storageFile(), loadError);
        else if (!m_session->journalNotes().isEmpty())
            m_damagedSessionText = keepDamagedJournal(m_session->storageFile(), m_session->journalNotes());
        // Loading may have changed the id and the title. The pane's id wins over the loaded one,
        // while a stored title that is not empty wins over the one the pane was opened with.
        m_session->setId(m_sessionId);
        if (!m_session->title().isEmpty())
            m_title = m_session->title();
        m_session->setTitle(m_title);
    }
    // A damaged file that could not be kept aside is not written over.
    m_session->setAutoSave(!m_keepsDamagedFile);

    m_agentChart = new AgentChart(m_session, this);
    // Each tool call of a turn shows as its card.
    m_agentChart->setShowToolTrace(true);
    if (registry)
        m_agentChart->setConversationLogRoot(registry->sessionsDirPath());
    // The composer does not exist yet at this point, so applyMode returns early and the agent gets
    // its settings for mode 1, the index the combo is later started with.
    applyUserSettings();
    connect(m_agentChart, &AgentChart::autoSessionTitleReady, this, &ChartSessionPane::onAutoTitle);
    m_agentChart->setStreaming(true);
    connect(m_agentChart, &AgentChart::busyChanged, this, &ChartSessionPane::onAgentBusyChanged);
    connect(m_agentChart, &AgentChart::agentPhaseChanged, this, &ChartSessionPane::updateActionButton);
    connect(m_agentChart, &AgentChart::agentPhaseChanged, this, &ChartSessionPane::updateUndoButtons);
    if (registry) {
        // A change of user context only resolves the endpoint again; a change of settings goes
        // through the whole of applyUserSettings, plug-ins included.
        connect(registry, &ChartUserRegistry::userContextChanged, this, [this] { applyProviderSettings(); });
        connect(registry, &ChartUserRegistry::settingsChanged, this, &ChartSessionPane::applyUserSettings);
        connect(registry, &ChartUserRegistry::settingsChanged, this, &ChartSessionPane::refreshProjectRules);
    }
    connect(this, &ChartSessionPane::historyLoadFinished, this, &ChartSessionPane::refreshProjectRules);
}

// Finds the project through the tool executor's context. With no agent, executor or project the
// bar is refreshed with an empty folder, so rules of an earlier project are not left standing.
void ChartSessionPane::refreshProjectRules()
{
    const ProjectMag *project = m_agentChart && m_agentChart->toolExecutor()
                                    ? ToolUtil::projectMag(m_agentChart->toolExecutor()->toolContext())
                                    : nullptr;
    m_rulesBar->refresh(project ? project->folder : QString(), m_registry ? m_registry->aiSettings() : nullptr);
}

// Said once when the chat stops being saved, gone with the next save that succeeds; each change is saved again.
namespace {

// The first name beside the file that a damaged file can be kept under.
QString keptAsideName(const QString &file)
{
    QString kept;
    // The empty name makes the loop run at least once. For a file "a.json" it tries
    // "a.json.damaged", then "a.json.damaged-2", "a.json.damaged-3" and so on, so a copy kept
    // earlier is not replaced.
    for (int number = 1; kept.isEmpty() || QFileInfo::exists(kept); ++number)
        kept = file + (number == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(number));
    return kept;
}

} // namespace

// Moves the unreadable file out of the way, which frees its path for this chat's own saves. If the
// rename fails, m_keepsDamagedFile is set and createSessionAndAgent turns automatic saving off.
// Either way the returned text is what the bar at the top shows.
QString ChartSessionPane::keepDamagedSession(const QString &file, const QString &why)
{
    const QString kept = keptAsideName(file);
    if (QFile::rename(file, kept))
        return tr("This chat's file could not be read (%1), so the chat starts empty; the file was kept as %2.")
            .arg(why, QDir::toNativeSeparators(kept));
    m_keepsDamagedFile = true;
    return tr("This chat's file %1 could not be read (%2), so the chat starts empty and is not saved over it.")
        .arg(QDir::toNativeSeparators(file), why);
}

// The chat's next save writes the file whole and removes its journal: what the journal held that could not be
// read is kept aside first.
QString ChartSessionPane::keepDamagedJournal(const QString &file, const QStringList &notes)
{
    const QString journal = SessionJournal::pathOf(file);
    const QString kept = keptAsideName(journal);
    // Copied and not renamed, so the journal stays at its own path beside the session file.
    if (!QFile::copy(journal, kept))
        return tr("Part of this chat's journal could not be read: %1").arg(notes.join(QLatin1Char(' ')));
    return tr("Part of this chat's journal could not be read, so the chat opens without it; the journal was kept as "
              "%1. %2")
        .arg(QDir::toNativeSeparators(kept), notes.join(QLatin1Char(' ')));
}

QLabel *ChartSessionPane::buildDamagedSessionBar()
{
    auto *bar = new QLabel(m_damagedSessionText, this);
    bar->setObjectName(QStringLiteral("sessionDamagedBar"));
    bar->setWordWrap(true);
    // The text holds a path and an error message, so it is shown as plain text: characters that
    // look like markup must not be taken for rich text.
    bar->setTextFormat(Qt::PlainText);
    bar->setStyleSheet(
        QStringLiteral("background: #fef2f2; color: #b91c1c; border-bottom: 1px solid #fecaca; padding: 6px 10px;"));
    bar->setVisible(!m_damagedSessionText.isEmpty());
    return bar;
}

QLabel *ChartSessionPane::buildSaveFailureBar()
{
    m_saveFailureBar = new QLabel(this);
    m_saveFailureBar->setObjectName(QStringLiteral("sessionSaveFailureBar"));
    m_saveFailureBar->setWordWrap(true);
    m_saveFailureBar->setStyleSheet(
        QStringLiteral("background: #fef2f2; color: #b91c1c; border-top: 1px solid #fecaca; padding: 6px 10px;"));
    m_saveFailureBar->hide();
    connect(m_session, &AgentSession::autoSaveFailed, this, [this](const QString &path) {
        // isHidden asks whether the bar itself was hidden, not whether it can be seen. A bar shown
        // in a pane that is itself out of view therefore still counts as shown, and repeated
        // failures do not set the message again.
        if (!m_saveFailureBar->isHidden())
            return;
        m_saveFailureBar->setText(tr("This chat cannot be saved to %1 (the disk may be full or read-only). It is kept "
                                     "in this window only and saved again with each change.")
                                      .arg(QDir::toNativeSeparators(path)));
        m_saveFailureBar->show();
    });
    // Hiding the bar also arms the message again, since the handler above only speaks while the
    // bar is hidden.
    connect(m_session, &AgentSession::autoSaved, m_saveFailureBar, &QWidget::hide);
    return m_saveFailureBar;
}

// Joins agent, live turn view, list and pulse. The live turn view gets its knowledge of the pane
// through callbacks (whether the agent is busy, how to build a card, a tool's name and arguments),
// and the agent's text reaches it through the pane's own slots.
void ChartSessionPane::buildConversationList()
{
    m_list = new ChartSessionVirtualList(this);
    m_liveTurn = new ChartLiveTurnView(m_list, this);
    connect(m_list, &ChartSessionVirtualList::rowBuilt, this, &ChartSessionPane::onLazyRowBuilt);
    m_liveTurn->setBusyProbe([this] { return isAgentBusy(); });
    m_liveTurn->setCardBuilder([this](int kind, const QString &body, QWidget *host, QVBoxLayout *layout) {
        return buildDecisionCard(kind, body, host, layout);
    });
    m_liveTurn->setToolNameMapper([this](const QString &toolId) {
        ToolExecutor *executor = m_agentChart ? m_agentChart->toolExecutor() : nullptr;
        return executor ? executor->toolDisplayName(toolId) : toolId.trimmed();
    });
    m_liveTurn->setToolArgumentsLookup([this](const QString &toolName) {
        const QJsonArray trace = m_session ? m_session->toolTrace() : QJsonArray();
        // Searched from the end, so the latest call of a tool is found. With the calls Read(a),
        // Write(b), Read(c), a lookup of Read gives the arguments c. An unknown name gives an
        // empty string.
        for (int i = trace.size() - 1; i >= 0; --i) {
            const QJsonObject entry = trace.at(i).toObject();
            if (entry.value(QStringLiteral("name")).toString().trimmed() == toolName)
                return entry.value(QStringLiteral("arguments")).toString();
        }
        return QString();
    });
    connect(m_agentChart, &AgentChart::assistantStreamDelta, this, &ChartSessionPane::onAgentAssistantStreamDelta);
    connect(m_agentChart, &AgentChart::assistantAppended, this, &ChartSessionPane::onAgentStreamChunk);
    connect(m_agentChart, &AgentChart::streamWaiting, m_liveTurn, &ChartLiveTurnView::showModelStatus);
    connect(m_agentChart, &AgentChart::llmRetryScheduled, this,
            [this](int attempt, int maxRetries, int delayMs, const QString &code, const QString &message) {
                // The delay is shown in whole seconds, rounded down but never below one: 2500 ms
                // reads as 2 s, 400 ms as 1 s.
                m_liveTurn->showRetryNotice(tr("%1 Retrying (%2 of %3) in %4 s.")
                                                .arg(AgentV2Util::llmErrorMessage(code, message))
                                                .arg(attempt)
                                                .arg(maxRetries)
                                                .arg(qMax(1, delayMs / 1000)));
            });
    // A plug-in call can take long: the turn says which one runs and that Stop ends it.
    connect(m_agentChart->mcpPluginRegistry(), &McpPluginRegistry::callStarted, this, [this](const QString &tool) {
        m_liveTurn->showModelStatus(tr("Running plug-in tool %1… (Stop ends it)").arg(tool));
    });
    connect(m_agentChart->mcpPluginRegistry(), &McpPluginRegistry::callFinished, this,
            [this] { m_liveTurn->setStreamCaption(tr("Working…")); });
    m_list->viewport()->installEventFilter(this);
    m_pulse = new ChartUiPulse(this);
    // Rows of the running turn are re-measured on the pulse, not on every delta.
    connect(m_liveTurn, &ChartLiveTurnView::streamTextAppended, m_pulse, &ChartUiPulse::kick);
    connect(m_liveTurn, &ChartLiveTurnView::flowNodeActivated, this, &ChartSessionPane::openFrameFromCard);
    // The pulse may still fire while the pane is closing, when the turn's container may no longer
    // be measured, hence the check.
    connect(m_pulse, &ChartUiPulse::renderDue, this, [this] {
        if (!m_closing)
            m_liveTurn->updateRowHeight(m_liveTurn->turnContainer());
    });
    connect(m_pulse, &ChartUiPulse::relayoutDue, this, &ChartSessionPane::relayoutConversation);
    QScrollBar *bar = m_list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // Moves made by the pane under the guard are not the user's scrolling, so they must not
        // decide whether the view follows the bottom.
        if (m_scrollGuard)
            return;
        // A maximum of zero means that everything fits, which counts as being at the bottom.
        // Scrolling up past the margin stops the following, and scrolling back down into it starts
        // it again.
        m_followBottom = bar->maximum() <= 0 || bar->maximum() - value <= followMargin;
        // Rows the scroll brings into view are measured and reserve their children on the next pulse.
        scheduleRowRefresh();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        // Keeps the view on the last line when rows grow, but only while it follows the bottom.
        // The guard keeps setValue from coming back through valueChanged, which would work out the
        // following again and ask for another row refresh.
        if (!m_followBottom || m_scrollGuard || bar->value() == maximum)
            return;
        m_scrollGuard = true;
        bar->setValue(maximum);
        m_scrollGuard = false;
    });
}

void ChartSessionPane::buildComposer()
{
    // Made without a parent: it gets one when the constructor adds it to the outer widget's
    // layout.
    m_inputShell = new ChartComposerInputShell(nullptr);
    m_inputShell->setSessionId(m_sessionId);
    m_inputShell->setMinimumWidth(0);
    m_inputShell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_inputShell->layout()->setContentsMargins(10, 8, 10, 8);
    m_inputShell->layout()->setSpacing(8);
    m_composer = m_inputShell->editor();
    m_composer->setFocusPolicy(Qt::StrongFocus);
    m_composer->setTabChangesFocus(false);
    m_composer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_composer->setCenterOnScroll(false);
    m_composer->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_composer->document()->setDocumentMargin(2);
    m_composer->setStyleSheet(QLatin1String(kComposerStyle));
    m_composer->installEventFilter(this);
    // Key presses arrive at the editor while mouse and drop events arrive at its viewport, so both
    // are watched.
    m_composer->viewport()->installEventFilter(this);
    followComposerCaret();
    connect(m_composer, &QPlainTextEdit::textChanged, this, [this] {
        // The height is fitted after the edit has been handled, not inside the signal, because
        // fitting changes the editor's own size.
        QTimer::singleShot(0, this, &ChartSessionPane::fitComposerHeight);
        // Only in this mode is the button worked out again with each edit, because
        // updateActionButton also asks sendsToolTestCommand whether to show Send or Stop.
        if (isToolTestMode())
            updateActionButton();
    });
    QTimer::singleShot(0, this, &ChartSessionPane::fitComposerHeight);
    connect(m_inputShell, &ChartComposerInputShell::pathsInsertedByDrop, this, [this] {
        // Put off until the drop event is over; otherwise the focus and the height would change
        // while the drop is still being handled.
        QTimer::singleShot(0, this, [this] {
            focusComposer();
            fitComposerHeight();
            m_composer->ensureCursorVisible();
        });
    });
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    buildComposerActionRow(row);
    // The cast is unchecked, so the shell's layout has to remain a box layout. The same goes for
    // the row passed to buildComposerActionRow, which must be a QHBoxLayout.
    static_cast<QBoxLayout *>(m_inputShell->layout())->addLayout(row, 0);
}

void ChartSessionPane::buildComposerActionRow(QLayout *rowLayout)
{
    auto *row = static_cast<QHBoxLayout *>(rowLayout);
    m_modeCombo = new QComboBox(m_inputShell);
    m_modeCombo->setObjectName(QStringLiteral("ChartSessionModeCombo"));
    // The position of an item is its mode number throughout the pane: 0 Chat, 1 Agent, 2 Tool
    // Test. isToolTestMode, applyMode and syncAuditToggle compare these numbers, so a new item in
    // between would shift their meaning.
    m_modeCombo->addItem(tr("Chat"));
    m_modeCombo->addItem(tr("Agent"));
    m_modeCombo->addItem(tr("Tool Test"));
    m_modeCombo->setItemData(0, AgentChart::chatModeCaption(), Qt::ToolTipRole);
    m_modeCombo->setItemData(1, AgentChart::agentModeCaption(), Qt::ToolTipRole);
    m_modeCombo->setItemData(2, AgentChart::toolTestModeHint(), Qt::ToolTipRole);
    // Set before the signal is connected, so the start mode does not trigger the handler;
    // applyMode is called by hand below instead.
    m_modeCombo->setCurrentIndex(1);
    m_modeCombo->setCursor(Qt::PointingHandCursor);
    m_modeCombo->setStyleSheet(QLatin1String(kModeComboStyle));
    m_modeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_modeCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_modeCombo->setFixedHeight(22);
    connect(m_modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        applyMode();
        syncAuditToggle();
    });
    applyMode();
    row->addWidget(m_modeCombo);

    m_auditCheck = new QCheckBox(tr("Audit (more reliable)"), m_inputShell);
    m_auditCheck->setObjectName(QStringLiteral("ChartSessionSemanticAuditCheck"));
    m_auditCheck->setToolTip(tr("When on, checks requirement match and, for HMI screens, layout (overlap, spacing, "
                                "alignment, touch height) before finishing. Turning this off disables both."));
    m_auditCheck->setCursor(Qt::PointingHandCursor);
    m_auditCheck->setStyleSheet(QLatin1String(kAuditStyle));
    connect(m_auditCheck, &QCheckBox::toggled, this, [this](bool on) {
        AiAgentSettings *settings = m_registry ? m_registry->aiSettings() : nullptr;
        if (!settings)
            return;
        settings->setSemanticAuditEnabled(on);  // tells settingsChanged only on a change
        (void)settings->save();
    });
    syncAuditToggle();
    row->addWidget(m_auditCheck);
    row->addStretch(1);

    QToolButton *attach = iconButton(m_inputShell, "ChartSessionAttachBtn",
                                     QStringLiteral(":/ambrel/images/chart_session_open_file.png"), tr("Open files"));
    QToolButton *screenshot =
        iconButton(m_inputShell, "ChartSessionScreenshotBtn", QStringLiteral(":/ambrel/images/chart_session_screenshot.png"),
                   tr("Capture screenshot"));
    row->addWidget(attach, 0, Qt::AlignVCenter);
    row->addWidget(screenshot, 0, Qt::AlignVCenter);
    connect(screenshot, &QToolButton::clicked, this, &ChartSessionPane::captureScreenshot);
    connect(attach, &QToolButton::clicked, this, &ChartSessionPane::attachFiles);

    m_actionButton = new QToolButton(m_inputShell);
    m_actionButton->setObjectName(QStringLiteral("ChartSessionActionButton"));
    m_actionButton->setAutoRaise(true);
    m_actionButton->setFixedSize(28, 28);
    connect(m_actionButton, &QToolButton::clicked, this, &ChartSessionPane::onComposerActionClicked);
    row->addWidget(m_actionButton, 0, Qt::AlignVCenter);
    updateActionButton();
}

void ChartSessionPane::buildLoadingOverlay()
{
    // The overlay lies over the pane outside its layout, so nothing resizes it by itself:
    // setLoadingOverlayVisible and resizeEvent set its geometry.
    m_loadingOverlay = new QWidget(this);
    m_loadingOverlay->setObjectName(QStringLiteral("ChartSessionHistoryLoadingOverlay"));
    m_loadingOverlay->setAttribute(Qt::WA_StyledBackground);
    m_loadingOverlay->setStyleSheet(QStringLiteral("QWidget#ChartSessionHistoryLoadingOverlay { background: #ffffff; }"));
    auto *layout = new QVBoxLayout(m_loadingOverlay);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    auto *inner = new QWidget(m_loadingOverlay);
    inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(10);
    innerLayout->setAlignment(Qt::AlignHCenter);
    m_spinner = new QLabel(inner);
    m_spinner->setFixedSize(32, 32);
    m_spinner->setScaledContents(true);
    m_spinner->setAlignment(Qt::AlignCenter);
    auto *movie = new QMovie(QStringLiteral(":/ambrel/images/waiting.gif"), QByteArray(), m_spinner);
    m_spinner->setMovie(movie);
    movie->start();
    innerLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    auto *text = new QLabel(tr("Loading conversation\u2026"), inner);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #888; font-size: 13px;"));
    innerLayout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addWidget(inner, 0, Qt::AlignCenter);
    layout->addStretch(1);
    m_loadingOverlay->hide();
}

// Showing it fits it to the pane and raises it above its siblings. Hiding it also stops the
// animation, which would otherwise go on using time behind a loaded chat.
void ChartSessionPane::setLoadingOverlayVisible(bool visible)
{
    QMovie *movie = m_spinner ? m_spinner->movie() : nullptr;
    if (!visible) {
        m_loadingOverlay->hide();
        if (movie)
            movie->stop();
        return;
    }
    m_loadingOverlay->setGeometry(rect());
    m_loadingOverlay->show();
    m_loadingOverlay->raise();
    if (movie)
        movie->start();
}

void ChartSessionPane::loadHistory()
{
    if (m_closing)
        return;
    // A pane below 40 pixels in either direction has no useful size yet, so it loads without the
    // overlay.
    if (width() >= 40 && height() >= 40)
        setLoadingOverlayVisible(true);
    rebuildTurnRows();
    noteCutOffTurn();
    // The composer's final height reaches the pane through three nested layouts, and the list lays its
    // rows out on a timer: both now, so the settle's first look sees the final scroll range.
    for (int level = 0; level < 3; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    relayoutConversation();
    m_list->doItemsLayout();
    // The layout passes above may have moved the scroll bar and cleared this flag; a chat that
    // opens starts at its end.
    m_followBottom = true;
    scrollToBottomIfFollowing();
    m_historySettle.reset();
    settleHistory();
}

// Rows measure themselves over a few layout passes: the load ends once the scroll range holds still.
void ChartSessionPane::settleHistory()
{
    if (m_closing)
        return;
    // A delay of zero or more asks for another look after that many milliseconds; a negative one
    // says that the range has settled.
    const int delay = m_historySettle.observe(m_list->verticalScrollBar()->maximum());
    if (delay >= 0) {
        QTimer::singleShot(delay, this, &ChartSessionPane::settleHistory);
        return;
    }
    refreshRowHeights();
    scrollToBottomIfFollowing();
    setLoadingOverlayVisible(false);
    // Both flags must be cleared before the calls below: refreshModeState would leave the button
    // disabled, and insertFramePaths would put the waiting paths back into the queue.
    historyLoading = false;
    composerLocked = false;
    m_inputShell->setEnabled(true);
    m_composer->setReadOnly(false);
    refreshModeState();
    // Taken out of the queue before they are inserted, so that a later load or call does not
    // insert them a second time.
    const QStringList waiting = m_pathsWhileLoading;
    m_pathsWhileLoading.clear();
    insertFramePaths(waiting);
    emit historyLoadFinished();
}

void ChartSessionPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (historyLoading && m_loadingOverlay->isVisible())
        m_loadingOverlay->setGeometry(rect());
    scheduleRowRefresh();
}

bool ChartSessionPane::isToolTestMode() const
{
    return m_modeCombo && m_modeCombo->currentIndex() == 2;
}

// Resolves the endpoint from the settings and the registry's key and hands the main and auxiliary
// values to the agent. Without settings the agent keeps what it had.
void ChartSessionPane::applyProviderSettings()
{
    AiAgentSettings *settings = m_registry ? m_registry->aiSettings() : nullptr;
    if (!m_agentChart || !settings)
        return;
    const AiModelEndpoint endpoint = settings->resolveActiveEndpoint(m_registry->apiKey().trimmed());
    m_agentChart->configureEndpoints(endpoint.baseUrl, endpoint.apiKey, endpoint.modelId, endpoint.auxModelId,
                                     endpoint.temperature, endpoint.topP, endpoint.auxBaseUrl, endpoint.auxApiKey);
}

// Gives the agent the prompt of the chosen mode. Tool Test clears the system prompt, the other
// modes take theirs from the settings, and without settings the built-in prompt for the mode is
// used. Before the combo exists it does nothing.
void ChartSessionPane::applyMode()
{
    if (!m_agentChart || !m_modeCombo)
        return;
    const int mode = m_modeCombo->currentIndex();
    AiAgentSettings *settings = m_registry ? m_registry->aiSettings() : nullptr;
    if (mode == 2)
        m_agentChart->setSystemPrompt(QString());
    else if (settings)
        m_agentChart->applySettings(settings, mode);
    else
        m_agentChart->setSystemPrompt(AgentChart::systemPromptForMode(mode));
    updateComposerPlaceholder();
    refreshModeState();
}

// Applies all that the settings decide: endpoint, mode, plug-ins and the audit box. It runs at
// construction and again on each settingsChanged, so it has to cope with a composer that is not
// built yet.
void ChartSessionPane::applyUserSettings()
{
    applyProviderSettings();
    applyMode();
    AiAgentSettings *settings = m_registry ? m_registry->aiSettings() : nullptr;
    if (!m_agentChart || !settings)
        return;
    m_agentChart->setHostWidget(this);
    McpPluginRegistry *plugins = m_agentChart->mcpPluginRegistry();
    // The registry is given its folder, switches, approved digests and timeouts before the reload
    // below, so that the reload works with the new values.
    plugins->setBaseDir(settings->dataDir());
    plugins->setEnabled(settings->mcpPluginsEnabled());
    plugins->setRequireTrusted(settings->mcpRequireTrusted());
    plugins->setApprovedDigests(settings->approvedManifestDigests());
    McpTimeouts timeouts;
    // The setting is in seconds and the registry takes milliseconds: 30 becomes 30000.
    timeouts.responseMs = settings->mcpCallTimeoutSec() * 1000;
    plugins->setTimeouts(timeouts);
    // A call that still waits keeps its plug-in: the new settings apply from the next call on.
    if (!plugins->isCalling())
        plugins->reload();
    m_agentChart->applySettings(settings, m_modeCombo ? m_modeCombo->currentIndex() : 1);
    syncAuditToggle();
}

void ChartSessionPane::syncAuditToggle()
{
    if (!m_auditCheck)
        return;
    // The box is hidden in Chat mode and shown in the other two; before the combo exists it counts
    // as hidden.
    const bool shown = m_modeCombo && m_modeCombo->currentIndex() != 0;
    m_auditCheck->setVisible(shown);
    AiAgentSettings *settings = m_registry ? m_registry->aiSettings() : nullptr;
    // Without the blocker, setChecked would fire toggled, and merely showing the stored value
    // would write and save the settings again.
    const QSignalBlocker blocker(m_auditCheck);
    m_auditCheck->setChecked(settings && settings->semanticAuditEnabled());
}

void ChartSessionPane::refreshModeState()
{
    // The mode is fixed while the agent works, except while it waits for the user, when it may be
    // changed.
    if (m_modeCombo)
        m_modeCombo->setEnabled(!isAgentBusy() || waitsForUser());
    updateActionButton();
    updateComposerPlaceholder();
}

// One button serves as Send and Stop. Each branch sets style, icon, text and tip in full, because
// the button still carries what the other look left behind.
void ChartSessionPane::updateActionButton()
{
    if (!m_actionButton)
        return;
    // While the history loads, the composer is locked or the gate runs, the button is disabled
    // whichever look it has.
    const bool locked = historyLoading || composerLocked || gateRunning;
    m_actionButton->setEnabled(!locked);
    const bool stop = isReplyRunning() && !sendsToolTestCommand();
    if (stop) {
        m_actionButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_actionButton->setText(QString());
        // One icon for the pane: an icon made at each turn left its pixmaps behind in the pixmap cache.
        if (m_stopIcon.isNull())
            m_stopIcon = QIcon(makeStopIcon(28));
        m_actionButton->setIcon(m_stopIcon);
        m_actionButton->setIconSize(QSize(28, 28));
        m_actionButton->setToolTip(tr("Stop"));
        m_actionButton->setStyleSheet(QLatin1String(kStopStyle));
    } else {
        m_actionButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_actionButton->setIcon(QIcon());
        m_actionButton->setText(QStringLiteral("\u2191"));
        m_actionButton->setToolTip(tr("Send"));
        m_actionButton->setStyleSheet(QLatin1String(kSendStyle));
    }
    m_actionButton->setProperty("stopLook", stop);
}

void ChartSessionPane::updateComposerPlaceholder()
{
    if (!m_composer)
        return;
    // Tool Test is asked first, so its hint wins even while a plan waits for confirmation.
    if (isToolTestMode())
        m_composer->setPlaceholderText(
            tr("Tool test: ListCatalog {\"keyword\":\"TON\"} \u2014 or type a normal question to chat with Agent"));
    else if (m_agentChart && m_agentChart->isAwaitingPlanConfirmation())
        m_composer->setPlaceholderText(tr("Fill revision feedback on the plan card and click Re-orchestrate, or "
                                          "Start/Cancel; you can also type here to confirm/cancel/revise"));
    else
        m_composer->setPlaceholderText(
            tr("Ask a question; attach files, capture a screenshot, or drag a program frame from the project tree"));
}

// Makes the editor as tall as its text, between 36 pixels and about eight lines, by laying the
// text out in a separate document. The editor's own document cannot be used for this, as a plain
// text edit reports its height in lines, not pixels.
void ChartSessionPane::fitComposerHeight()
{
    if (!m_composer || m_closing)
        return;
    const int w = m_composer->viewport()->width() - 1;
    // An editor this narrow has not been laid out yet; wrapping at such a width would give a far
    // too tall result.
    if (w <= 8)
        return;
    QTextDocument scratch;
    scratch.setDefaultFont(m_composer->font());
    // Margin and wrap mode must equal those set in buildComposer, or the lines break elsewhere
    // than in the editor and the height is off.
    scratch.setDocumentMargin(2);
    QTextOption option = scratch.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    scratch.setDefaultTextOption(option);
    scratch.setPlainText(m_composer->toPlainText());
    scratch.setTextWidth(w);
    const int content = qRound(scratch.size().height());
    const QMargins margins = m_composer->contentsMargins();
    const int frame = m_composer->frameWidth();
    const int line = qMax(1, m_composer->fontMetrics().lineSpacing());
    // With 18 pixel lines and no margins or frame the cap is 18 * 8 + 8 = 152. One line needs 18 +
    // 4 + 8 = 30 and is raised to 36, three lines need 54 + 4 + 8 = 66 and get it, and ten lines
    // need 192 and are cut to 152 with a scroll bar.
    const int maxH = line * 8 + margins.top() + 8 + margins.bottom() + 2 * frame;
    const int needed = margins.top() + content + margins.bottom() + 2 * frame + 8;
    m_composer->setFixedHeight(qMax(36, qMin(maxH, needed)));
    m_composer->setVerticalScrollBarPolicy(maxH >= needed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void ChartSessionPane::insertFramePaths(const QStringList &paths)
{
    if (!m_composer || paths.isEmpty() || m_closing)
        return;
    if (historyLoading || composerLocked) {
        // The first "Add to Current AI" opens the window while its pane still loads: kept for the composer.
        for (const QString &path : paths) {
            // The order of arrival is kept, and a path added twice during the load is inserted
            // once.
            if (!m_pathsWhileLoading.contains(path))
                m_pathsWhileLoading.append(path);
        }
        return;
    }
    insertPathTokens(m_composer, paths);
    focusComposer();
    m_composer->ensureCursorVisible();
}

// Replaces whatever the composer holds. The extras are merged into those already pending: an equal
// key is overwritten, other keys stay.
void ChartSessionPane::prefillComposer(const QString &text, const QJsonObject &extras)
{
    if (!m_composer)
        return;
    m_composer->setPlainText(text);
    QTextCursor cursor = m_composer->textCursor();
    // setPlainText leaves the cursor at the start, so it is moved to the end for the user to type
    // on.
    cursor.movePosition(QTextCursor::End);
    m_composer->setTextCursor(cursor);
    for (auto it = extras.begin(); it != extras.end(); ++it)
        pendingExtras.insert(it.key(), it.value());
    focusComposer();
}

// Does nothing while input is locked. Otherwise it also activates the window, since keyboard focus
// inside an inactive window receives no typing.
void ChartSessionPane::focusComposer()
{
    if (historyLoading || composerLocked || !m_composer)
        return;
    m_composer->setFocus(Qt::OtherFocusReason);
    if (QWidget *top = window())
        top->activateWindow();
}

// The conversation's own input handling gets each event first. Enter in the composer, on the main
// keys or the number pad, then acts as a click on the action button, so it can stop as well as
// send. Shift+Enter goes on to the editor as a new line.
bool ChartSessionPane::eventFilter(QObject *watched, QEvent *event)
{
    if (filterConversationInput(watched, event))
        return true;
    if (watched == m_composer && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            onComposerActionClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartSessionPane::onAgentStreamChunk(const QString &text)
{
    // The review offer is kept with the conversation, so that the reply's rebuilt row and a reopened
    // chat show it below the reply it follows.
    const QString trimmed = text.trimmed();
    // Stored only if the text starts with the tag and the tag has content. The session gets the
    // trimmed text, while the live turn view below gets the text as it came.
    if (m_session && !m_closing && trimmed.startsWith(QLatin1String("[AI/RequirementReview]"), Qt::CaseInsensitive)
        && !tagPayload(text, QStringLiteral("AI/RequirementReview")).isEmpty())
        m_session->appendAssistantText(trimmed);
    m_liveTurn->onAgentStreamChunk(text);
    watchStreamingBody();
}

void ChartSessionPane::onAgentAssistantStreamDelta(const QString &delta, bool reasoning)
{
    m_liveTurn->onAgentAssistantStreamDelta(delta, reasoning);
    watchStreamingBody();
}

// Requests are only noted here: the pulse answers later with relayoutDue, which runs
// relayoutConversation, so a burst of scrolling or resizing need not measure the rows at each
// step.
void ChartSessionPane::scheduleRowRefresh()
{
    if (!m_closing)
        m_pulse->armRelayout();
}

bool ChartSessionPane::rowRefreshPending() const
{
    return m_pulse->relayoutPending();
}

void ChartSessionPane::relayoutConversation()
{
    if (m_closing)
        return;
    // The composer goes first, as its height decides how much room is left for the list.
    fitComposerHeight();
    refreshRowHeights();
}

void ChartSessionPane::refreshRowHeights()
{
    if (m_closing || !m_list)
        return;
    // The rows are measured by the same updateRowHeight that renderDue uses for the running turn,
    // so both follow one height rule.
    for (QWidget *row : m_list->rowWidgetsExceptTail())
        m_liveTurn->updateRowHeight(row);
}

// Ends the pane's work in a fixed order: flags first, then the turn's backup, the agent, the gate
// and last the rows. A second call returns at once.
void ChartSessionPane::shutdown()
{
    if (m_closing)
        return;
    // Set before anything is stopped, so that callbacks set off by the steps below already see a
    // closing pane.
    m_closing = true;
    m_turnEnding = true;
    settleTurnBackup();
    ChartNestedLoopGuard::unregisterPane(this);
    m_liveTurn->setClosing(true);
    if (m_agentChart) {
        // Disconnected before the stop, so that signals sent while the agent stops do not reach a
        // pane that is being taken down.
        disconnect(m_agentChart, nullptr, this, nullptr);
        m_agentChart->stop();
    }
    if (auto *gate = static_cast<AttachDocSendGate::WaitController *>(m_gateController.data())) {
        // With the connection cut, the pane hears nothing of the cancel, so endAttachIndexGate is
        // called directly to end the gate's state here.
        disconnect(gate, nullptr, this, nullptr);
        gate->cancel();
        endAttachIndexGate();
    }
    // The live turn is finished while its widgets still exist; clearRows comes after it, and the
    // pointer to the waiting turn is dropped with the rows.
    m_liveTurn->finishTurn();
    m_list->clearRows();
    m_waitingTurn = nullptr;
}
