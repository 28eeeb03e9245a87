/*
 * Shows the interrupt inputs of the CPU as rows of widgets and keeps them in step with the
 * parameters of the "interrupt_config" group. The widgets are the working state: user edits,
 * project loading and AI writes change the boxes first, and applyToModule then copies all rows
 * into the group, from which parameterBytes builds its bytes. loadFromModule goes the other way
 * and holds m_loading so that half-read rows are not written back. A row set to both edges also
 * runs pairHandlers, which keeps its two handlers compatible. The edge numbers 0 rising, 1 falling
 * and 2 both are shared by the edge table, the box data, the group and the AI words.
 */
#include "InterruptConfigForm.h"

#include "SpecialFunctions.h"

#include <agent/base/AiOutcome.h>
#include <hardware/pluginhost/HardwarePrintUtil.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <project/PLC_Project.h>
#include <frames/ProgramEditorFrame.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>

namespace {

// The two commands are offered next to the interrupt programs and recognised by exact text. The
// same text is written to the project as srcup or srcdown, so a changed spelling would no longer
// match saved projects.
const char *const kDoRun = "*Do Run";
const char *const kDoStop = "*Do Stop";

// The texts and icon of one edge; its place in kEdges is the edge number.
struct EdgeText
{
    // Serves both as the translation key and as a text that edgeOfText accepts.
    const char *source;
    const char *icon;
    const char *chinese; // the shipped translation
};

// The order is fixed: the index is stored as box data and as the interrupt_type parameter, so
// moving an entry changes the meaning of existing values. The loops over this table count to 3 by
// hand.
const EdgeText kEdges[] = {
    {QT_TRANSLATE_NOOP("InterruptCtrl", "Rising Edge Trigger"), ":/ambrel/images/trigger_up.png", "上升沿触发"},
    {QT_TRANSLATE_NOOP("InterruptCtrl", "Down Edge Trigger"), ":/ambrel/images/trigger_down.png", "下降沿触发"},
    {QT_TRANSLATE_NOOP("InterruptCtrl", "Rising/Down Trigger"), ":/ambrel/images/trigger_all.png", "上升/下降沿触发"},
};

bool isSpecial(const QString &text)
{
    return text == QLatin1String(kDoRun) || text == QLatin1String(kDoStop);
}

// Meant for one of the two commands; other text would give "*Do Run", so callers check isSpecial
// first.
QString opposite(const QString &text)
{
    return text == QLatin1String(kDoRun) ? QString::fromLatin1(kDoStop) : QString::fromLatin1(kDoRun);
}

// Leaves the box alone when the text is not in its list or is already selected, so no index change
// is signalled in those cases.
void selectText(QComboBox *box, const QString &text)
{
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0 && index != box->currentIndex())
        box->setCurrentIndex(index);
}

} // namespace

// Builds the row with its three boxes disabled and the handler boxes empty. The form fills them
// and connects the signals afterwards; ticking the enable box is what unlocks the others.
InterruptCtrl::InterruptCtrl(InterruptConfigForm *form, const QString &channelName, QWidget *parent)
    : QWidget(parent), m_form(form)
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    grid->addWidget(group);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(6, 6, 6, 6);
    enableBox = new QCheckBox(QStringLiteral("Interrupt Conig ") + channelName, group);
    edgeBox = new QComboBox(group);
    risingBox = new QComboBox(group);
    fallingBox = new QComboBox(group);
    enableBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(enableBox);
    for (QComboBox *box : {edgeBox, risingBox, fallingBox}) {
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The boxes share what the channel's name leaves.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(6);
        box->setEnabled(false);
        row->addWidget(box);
    }
    // The edge number travels as item data, so the code can read the edge without depending on the
    // translated text.
    for (int edge = 0; edge < 3; ++edge)
        edgeBox->addItem(QIcon(QLatin1String(kEdges[edge].icon)), tr(kEdges[edge].source), edge);
}

// Accepts the source text, its translation in the current language and the Chinese text. "下降沿触发"
// therefore gives 1 even while the interface runs in English.
int InterruptCtrl::edgeOfText(const QString &text)
{
    for (int edge = 0; edge < 3; ++edge) {
        if (text == QLatin1String(kEdges[edge].source) || text == tr(kEdges[edge].source)
            || text == QString::fromUtf8(kEdges[edge].chinese))
            return edge;
    }
    return -1;
}

QString InterruptCtrl::edgeSourceText(int edge)
{
    return edge >= 0 && edge < 3 ? QString::fromLatin1(kEdges[edge].source) : QString();
}

// Replaces the whole list and then selects by exact name. A name that is gone from the list gives
// index -1, so the box of a deleted program ends up empty. Once the form has connected its
// signals, clearing and refilling also trigger pairing and a write to the group.
void InterruptCtrl::fillHandlers(QComboBox *box, const QStringList &names, bool rising, const QString &selected)
{
    const QIcon icon(rising ? QStringLiteral(":/ambrel/images/trigger_up.png") : QStringLiteral(":/ambrel/images/trigger_down.png"));
    box->clear();
    for (const QString &name : names)
        box->addItem(icon, name);
    box->setCurrentIndex(box->findText(selected, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

int InterruptCtrl::edge() const
{
    return edgeBox->currentIndex() < 0 ? 0 : edgeBox->currentData().toInt();
}

// Empty for a disabled channel although the box keeps its selection. The printout uses this, while
// save and applyToModule read the box itself, so a disabled channel does not lose its handler.
QString InterruptCtrl::risingHandler() const
{
    return enableBox->isChecked() ? risingBox->currentText() : QString();
}

QString InterruptCtrl::fallingHandler() const
{
    return enableBox->isChecked() ? fallingBox->currentText() : QString();
}

// Edge 0 opens only the rising box, 1 only the falling box, 2 both. A box that gets disabled keeps
// its selection. The edge box itself is switched by the form's slot for the enable box.
void InterruptCtrl::applyEdgeRule()
{
    const bool on = enableBox->isChecked();
    const int current = edge();
    risingBox->setEnabled(on && current != 1);
    fallingBox->setEnabled(on && current != 0);
    if (on && current == 2)
        pairHandlers(risingBox);
}

// With both edges active, the handlers must be either two programs, which may differ, or the two
// commands in opposite roles. Other combinations are resolved by changing one box: the box in
// changed decides if it has a handler, otherwise it is filled from its partner. With both boxes
// empty nothing happens.
void InterruptCtrl::pairHandlers(QComboBox *changed)
{
    if (m_pairing || !edgeBox || !risingBox || !fallingBox || edge() != 2)
        return;
    const QString rising = risingBox->currentText();
    const QString falling = fallingBox->currentText();
    const auto program = [](const QString &text) { return !text.isEmpty() && !isSpecial(text); };
    QComboBox *target = nullptr;
    QString text;
    if (program(rising) && program(falling))
        return;
    if (isSpecial(rising) && isSpecial(falling)) {
        // Run on one edge and Stop on the other is already a valid pair.
        if (rising != falling)
            return;
        // The same command stands on both edges, so the box that was not just changed is flipped.
        // If rising holds "*Do Run" and the user picks "*Do Run" for falling, rising becomes "*Do
        // Stop".
        if (changed == fallingBox) {
            target = risingBox;
            text = opposite(falling);
        } else {
            target = fallingBox;
            text = opposite(rising);
        }
    } else if (changed != fallingBox) {
        // Rising decides here. "*Do Run" against the program IRQC_0 turns falling into "*Do Stop";
        // IRQC_0 against "*Do Stop" or an empty box puts IRQC_0 on falling as well. The falling
        // handler is used only when rising is empty.
        if (isSpecial(rising))
            target = fallingBox, text = opposite(rising);
        else if (program(rising))
            target = fallingBox, text = rising;
        else if (isSpecial(falling))
            target = risingBox, text = opposite(falling);
        else if (program(falling))
            target = risingBox, text = falling;
    } else {
        // The mirror case: falling was changed, so it decides and rising follows. Rising is used
        // only when falling has been emptied.
        if (isSpecial(falling))
            target = risingBox, text = opposite(falling);
        else if (program(falling))
            target = risingBox, text = falling;
        else if (isSpecial(rising))
            target = fallingBox, text = opposite(rising);
        else if (program(rising))
            target = fallingBox, text = rising;
    }
    if (!target)
        return;
    // Selecting the text signals an index change, and the form's slot for that calls this method
    // again for the other box. The flag stops that inner call from pairing back.
    m_pairing = true;
    selectText(target, text);
    m_pairing = false;
}

// Builds the frame, then one row per channel, and connects the rows last. Defaults are only shown
// at this point; they reach the group with the first applyToModule.
InterruptConfigForm::InterruptConfigForm(PLC_Project *plc, QWidget *parent) : Framebase(plc, parent), m_plc(plc)
{
    // Registers the icons explicitly, since a linker can drop the resource initialiser when it
    // sits in a static library.
    Q_INIT_RESOURCE(ide_hardware_tree);
    setObjectName(QStringLiteral("InterruptInput"));
    setWindowTitle(QStringLiteral("Form"));
    resize(782, 536);
    setNameAndTitle(QStringLiteral("Interrupt Conig"), tr("Interrupt configuration"));
    setStoredAsWorkspaceFrame(false);
    auto *outer = new QGridLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(5, 5, 5, 5);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto *inner = new QGridLayout(frame);
    inner->setObjectName(QStringLiteral("gridLayout_2"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea(frame);
    area->setObjectName(QStringLiteral("QScrollArea_HWConf"));
    area->setWidgetResizable(true);
    area->setStyleSheet(QStringLiteral("QScrollArea#QScrollArea_HWConf { background-color: white; border: none;}"));
    inner->addWidget(area);

    // Without the group the form stays empty: no rows, no row box and no connections. The other
    // methods cope because they test m_group or loop over zero rows.
    m_group = SpecialFunctions::cpuGroup(plc, QStringLiteral("interrupt_config"));
    if (!m_group || !m_group->data)
        return;
    const int count = qMax(0, m_group->data->channelCount);
    m_rowBox = new QGroupBox(area);
    m_rowBox->setObjectName(QStringLiteral("QGroupBox_interrupt"));
    m_rowBox->setStyleSheet(QStringLiteral("#QGroupBox_interrupt { background-color: white;}"));
    // Eight channels share a column 650 pixels wide. Ten channels give (10 + 7) / 8 = 2 columns,
    // so the box is 1300 wide.
    m_rowBox->setFixedSize((count + 7) / 8 * 650, 640);
    auto *grid = new QGridLayout(m_rowBox);
    area->setWidget(m_rowBox);

    int defaultEdge = 0;
    QString defaultRising;
    QString defaultFalling;
    // Collects the start values for the rows. Parameter names are compared in lower case, and a
    // parameter that is absent leaves edge 0 or an empty handler.
    for (const MenuParameterPtr &parameter : m_group->data->parameters) {
        const QString key = parameter->name.toLower();
        if (key == QLatin1String("interrupt_type"))
            defaultEdge = parameter->defaultValue;
        else if (key == QLatin1String("funup") && plc)
            defaultRising = plc->irqNameOfId(quint16(parameter->defaultValue));
        else if (key == QLatin1String("fundown") && plc)
            defaultFalling = plc->irqNameOfId(quint16(parameter->defaultValue));
    }
    const QStringList names = handlerNames();
    for (int i = 0; i < count; ++i) {
        auto *row = new InterruptCtrl(this, channelName(i), m_rowBox);
        row->edgeBox->setCurrentIndex(row->edgeBox->findData(defaultEdge));
        row->fillHandlers(row->risingBox, names, true, defaultRising);
        row->fillHandlers(row->fallingBox, names, false, defaultFalling);
        // Fills column by column: channel 9 lands in row 1 of column 1.
        grid->addWidget(row, i % 8, i / 8);
        m_rows.append(row);
    }
    connect(Global::instance(), &Global::sigBroadcastMsg, this, &InterruptConfigForm::updateInterrruptSrc);
    // Connected only after all rows are filled, so setting the defaults above neither pairs
    // handlers nor writes to the group. In each slot the row is brought into a valid state first
    // and the group is written second; the reverse order would store the unpaired handlers.
    for (InterruptCtrl *row : m_rows) {
        connect(row->enableBox, &QCheckBox::toggled, row, [this, row](bool on) {
            row->edgeBox->setEnabled(on);
            row->applyEdgeRule();
            applyToModule();
        });
        connect(row->edgeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), row, [this, row] {
            row->applyEdgeRule();
            applyToModule();
        });
        connect(row->risingBox, QOverload<int>::of(&QComboBox::currentIndexChanged), row, [this, row] {
            row->pairHandlers(row->risingBox);
            applyToModule();
        });
        connect(row->fallingBox, QOverload<int>::of(&QComboBox::currentIndexChanged), row, [this, row] {
            row->pairHandlers(row->fallingBox);
            applyToModule();
        });
    }
}

// Index 8 gives X010 and index 15 gives X017.
QString InterruptConfigForm::channelName(int index)
{
    return QStringLiteral("X%1").arg(index, 3, 8, QLatin1Char('0'));
}

QStringList InterruptConfigForm::handlerNames() const
{
    QStringList names = m_plc ? m_plc->getInqrNames() : QStringList();
    names << QString::fromLatin1(kDoRun) << QString::fromLatin1(kDoStop);
    return names;
}

// Translates a box text into the number stored in funup and fundown; the two commands use the ids
// the project reserves for them.
int InterruptConfigForm::handlerNumber(const QString &name) const
{
    if (!m_plc || name.isEmpty())
        return -1;
    if (name == QLatin1String(kDoRun))
        return m_plc->runId;
    if (name == QLatin1String(kDoStop))
        return m_plc->stopId;
    // The 16-bit id is read as signed, so 65535 becomes -1, the same number an empty name gets.
    return int(qint16(m_plc->irqIdOfName(name)));
}

// Reverses handlerNumber. The command ids are tested before the program lookup, and the cast there
// turns a stored -1 back into 65535.
QString InterruptConfigForm::handlerName(int number) const
{
    if (!m_plc)
        return QString();
    if (number == m_plc->stopId)
        return QString::fromLatin1(kDoStop);
    if (number == m_plc->runId)
        return QString::fromLatin1(kDoRun);
    return m_plc->irqNameOfId(quint16(number));
}

// Copies all rows into the group, whichever row changed. Parameters with other names are left
// untouched. Handlers are stored even for a disabled channel or an edge not in use, because the
// box texts are read directly.
void InterruptConfigForm::applyToModule()
{
    if (m_loading || !m_group || !m_group->data)
        return;
    for (const MenuParameterPtr &parameter : m_group->data->parameters) {
        const QString key = parameter->name.toLower();
        for (int i = 0; i < m_rows.size(); ++i) {
            const InterruptCtrl *row = m_rows.at(i);
            if (key == QLatin1String("enable"))
                parameter->setChannelValue(i, row->enableBox->isChecked() ? 1 : 0);
            else if (key == QLatin1String("interrupt_type"))
                parameter->setChannelValue(i, row->edgeBox->currentIndex() < 0 ? 0 : row->edgeBox->currentData().toInt());
            else if (key == QLatin1String("funup"))
                parameter->setChannelValue(i, handlerNumber(row->risingBox->currentText()));
            else if (key == QLatin1String("fundown"))
                parameter->setChannelValue(i, handlerNumber(row->fallingBox->currentText()));
        }
    }
}

// Fills the rows from the group, one parameter at a time across all rows. Stored values without a
// match clear the box: an unknown edge number leaves no edge selected, which edge() then reads as
// rising.
void InterruptConfigForm::loadFromModule()
{
    if (!m_group || !m_group->data)
        return;
    // Each box set below signals a change. Without the flag, the first one would write all boxes
    // to the group and overwrite the values not yet read.
    m_loading = true;
    for (const MenuParameterPtr &parameter : m_group->data->parameters) {
        const QString key = parameter->name.toLower();
        for (int i = 0; i < m_rows.size(); ++i) {
            InterruptCtrl *row = m_rows.at(i);
            const int value = parameter->channelValue(i);
            if (key == QLatin1String("interrupt_type"))
                row->edgeBox->setCurrentIndex(row->edgeBox->findData(value));
            else if (key == QLatin1String("enable"))
                row->enableBox->setChecked(value > 0);
            else if (key == QLatin1String("funup") || key == QLatin1String("fundown")) {
                QComboBox *box = key == QLatin1String("funup") ? row->risingBox : row->fallingBox;
                const QString name = handlerName(value);
                box->setCurrentIndex(name.isEmpty() ? -1 : box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
            }
        }
    }
    // Done once all values are in, when both handlers of a row are known. The flag is still set,
    // so a partner filled in here reaches the group only with the next applyToModule.
    for (InterruptCtrl *row : m_rows)
        row->pairHandlers(row->risingBox);
    m_loading = false;
}

// Elements belong to channels by position, so the third inqr_ctrl sets the third row. Surplus
// elements are ignored; a row without an element is only switched off and keeps its edge and
// handlers.
void InterruptConfigForm::open(QDomElement &element)
{
    const QDomNodeList items = element.elementsByTagName(QStringLiteral("inqr_ctrl"));
    for (int i = 0; i < m_rows.size(); ++i) {
        InterruptCtrl *row = m_rows.at(i);
        if (i >= items.count()) {
            row->enableBox->setChecked(false);
            continue;
        }
        const QDomElement item = items.item(i).toElement();
        row->enableBox->setChecked(item.attribute(QStringLiteral("enable"), QStringLiteral("0")).toInt() > 0);
        const auto select = [](QComboBox *box, const QString &text) {
            box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        };
        // Handlers are selected by exact name, and a name not yet in the list leaves the box
        // empty, so the interrupt programs must exist before this runs. Setting them before the
        // edge means that pairing normally starts with both names in place.
        select(row->risingBox, item.attribute(QStringLiteral("srcup")));
        select(row->fallingBox, item.attribute(QStringLiteral("srcdown")));
        // Read in every shipped language: a project saved under one interface language keeps its edges in the other.
        row->edgeBox->setCurrentIndex(row->edgeBox->findData(InterruptCtrl::edgeOfText(item.attribute(QStringLiteral("type")))));
        row->pairHandlers(row->risingBox);
    }
    // Boxes that already held the loaded value signalled nothing, so this last write makes sure
    // their values are in the group too.
    applyToModule();
}

// Writes one element per row, disabled ones included, since open finds a row's element by its
// position.
void InterruptConfigForm::save(QDomDocument *document, QDomElement *element)
{
    if (!document || !element)
        return;
    for (const InterruptCtrl *row : m_rows) {
        QDomElement item = document->createElement(QStringLiteral("inqr_ctrl"));
        item.setAttribute(QStringLiteral("enable"), row->enableBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        item.setAttribute(QStringLiteral("srcup"), row->risingBox->currentText());
        item.setAttribute(QStringLiteral("srcdown"), row->fallingBox->currentText());
        // Stores the text as displayed, so it depends on the interface language; open turns it
        // back into a number through edgeOfText.
        item.setAttribute(QStringLiteral("type"), row->edgeBox->currentText());
        element->appendChild(item);
    }
}

// Takes over the boxes first, then joins the bytes channel by channel with the parameters in group
// order. Two channels with parameters A and B give A0 B0 A1 B1. Without a group the result is
// empty.
QByteArray InterruptConfigForm::parameterBytes()
{
    applyToModule();
    QByteArray bytes;
    if (!m_group || !m_group->data)
        return bytes;
    for (int i = 0; i < m_group->data->channelCount; ++i) {
        for (const MenuParameterPtr &parameter : m_group->data->parameters)
            bytes += parameter->channelBytes(i);
    }
    return bytes;
}

// Refreshes the handler lists when program blocks change and keeps each selection by name. A
// handler that was renamed or deleted empties its box, which pairing may then fill from the other
// edge.
void InterruptConfigForm::updateInterrruptSrc(BroadcastMsg msg, QVariant)
{
    if (msg != BroadcastProgramBlocksChanged)
        return;
    const QStringList names = handlerNames();
    for (InterruptCtrl *row : m_rows) {
        const QString rising = row->risingBox->currentText();
        row->fillHandlers(row->risingBox, names, true, rising);
        // Read only after the rising box is refilled, because the signals of that refill may
        // already have paired the falling box.
        const QString falling = row->fallingBox->currentText();
        row->fillHandlers(row->fallingBox, names, false, falling);
        row->pairHandlers(row->risingBox);
    }
    // The refills wrote intermediate states to the group; this stores the settled one.
    applyToModule();
}

QString InterruptConfigForm::printBody()
{
    applyToModule();
    using HardwarePrintUtil::escapeHtml;
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">");
    html += QStringLiteral("<tr><th>%1</th><th>%2</th><th>%3</th><th>%4</th><th>%5</th></tr>")
                .arg(tr("Channel"), tr("Enable"), tr("Type"), tr("Rising"), tr("Falling"));
    for (int i = 0; i < m_rows.size(); ++i) {
        const InterruptCtrl *row = m_rows.at(i);
        // All values go in through a single arg call, so a program name containing something like
        // %1 is not taken for a placeholder.
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(escapeHtml(channelName(i)), row->enableBox->isChecked() ? tr("Yes") : tr("No"),
                         escapeHtml(row->edgeBox->currentText()), escapeHtml(row->risingHandler()),
                         escapeHtml(row->fallingHandler()));
    }
    html += QLatin1String("</table>");
    return html;
}

void InterruptConfigForm::print()
{
    HardwarePrintUtil::showPrintPreview(this, tr("Interrupt configuration"),
                                        HardwarePrintUtil::pageHtml(tr("Interrupt configuration"), printBody()));
}

namespace {

QString trAi(const char *text)
{
    return QCoreApplication::translate("InterruptConfigFormAi", text);
}

// Numbers other than 1 and 2 give "rising", which matches how edge() reads an empty box.
const char *edgeWord(int edge)
{
    return edge == 1 ? "falling" : edge == 2 ? "both" : "rising";
}

// Ignores case and outer spaces, so " Down " gives 1. An unknown or empty word gives -1, which the
// write refuses.
int edgeOfWord(const QString &word)
{
    const QString w = word.trimmed().toLower();
    for (const char *rising : {"rising", "rise", "up"})
        if (w == QLatin1String(rising))
            return 0;
    for (const char *falling : {"falling", "fall", "down"})
        if (w == QLatin1String(falling))
            return 1;
    for (const char *both : {"both", "rising_falling", "rising/down", "rising_down"})
        if (w == QLatin1String(both))
            return 2;
    return -1;
}

// One checked channels[] entry waiting to be applied. The set flags tell a key that was left out,
// where the box stays as it is, from an empty handler, which clears the box. For the edge, -1
// means not given.
struct ChannelChange
{
    int index = -1;
    bool setEnable = false;
    bool enable = false;
    int edge = -1;
    bool setRising = false;
    QString rising;
    bool setFalling = false;
    QString falling;
};

} // namespace

QString InterruptConfigForm::aiWriteHint()
{
    return trAi("{\"mode\":\"interrupt_channels\",\"channels\":[{\"index\":0,\"enable\":true,\"edge\":\"rising\","
                "\"rising_handler\":\"IRQC_0\",\"falling_handler\":\"\"}]} \u2014 index is 0-based (X0=0). edge: "
                "rising|falling|both. Create the IRQC LD program first, then bind the handler name.");
}

AiFrameCapabilities InterruptConfigForm::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = true;
    capabilities.canWrite = true;
    capabilities.contentShape = QStringLiteral("json");
    return capabilities;
}

// Ignores the requested range and returns the whole form as a single line of compact JSON.
// Handlers are reported as selected, even for a disabled channel.
AiFrameReadResult InterruptConfigForm::aiReadContent(int, int, const AiFrameContext &)
{
    QJsonArray channels;
    for (int i = 0; i < m_rows.size(); ++i) {
        const InterruptCtrl *row = m_rows.at(i);
        QJsonObject channel;
        channel.insert(QStringLiteral("index"), i);
        channel.insert(QStringLiteral("channel"), channelName(i));
        channel.insert(QStringLiteral("enable"), row->enableBox->isChecked());
        channel.insert(QStringLiteral("edge"), QLatin1String(edgeWord(row->edgeBox->currentData().toInt())));
        channel.insert(QStringLiteral("rising_handler"), row->risingBox->currentText());
        channel.insert(QStringLiteral("falling_handler"), row->fallingBox->currentText());
        channels.append(channel);
    }
    QJsonArray handlers;
    if (m_plc) {
        // Uses the same block list that aiWriteContent checks names against, so the names offered
        // here are not the box entries from handlerNames.
        for (ProgramEditorFrame *block : m_plc->getInterrupts()->blockList())
            handlers.append(block->name());
    }
    handlers.append(QLatin1String(kDoRun));
    handlers.append(QLatin1String(kDoStop));
    QJsonObject content;
    content.insert(QStringLiteral("channel_count"), m_rows.size());
    content.insert(QStringLiteral("channels"), channels);
    content.insert(QStringLiteral("available_handlers"), handlers);
    QJsonObject envelope;
    envelope.insert(QStringLiteral("content_shape"), QStringLiteral("json"));
    envelope.insert(QStringLiteral("content"), content);
    envelope.insert(QStringLiteral("hints"), QJsonObject{{QStringLiteral("write"), aiWriteHint()}});
    AiFrameReadResult result;
    result.ok = true;
    result.content = QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
    result.contentKind = QStringLiteral("json");
    result.firstLine = 1;
    result.lastLine = 1;
    result.totalLines = 1;
    return result;
}

// Works in two passes: the entries are first checked and collected in changes, then applied to the
// boxes. Failures return during the first pass, before a box has been touched.
AiFrameWriteResult InterruptConfigForm::aiWriteContent(const QString &content, const AiFrameContext &)
{
    AiFrameWriteResult result;
    // Fills the result with the error and returns it. The format hint is left out for the
    // monitoring lock, where different JSON would not help.
    const auto fail = [&result](const char *code, const QString &message, bool hint = true) {
        AiOutcome::failure(QLatin1String(code), message, hint ? aiWriteHint() : QString()).fill(result);
        return result;
    };
    Framebase *hardware = m_plc ? m_plc->findSimpleFrame(QStringLiteral("Hardwareconfig")) : nullptr;
    if (hardware && hardware->property("monitoring").toBool())
        return fail("runtime_locked", trAi("Interrupt Conig cannot be written while monitoring is active"), false);
    const QJsonDocument document = QJsonDocument::fromJson(content.trimmed().toUtf8());
    if (!document.isObject())
        return fail("invalid_json", trAi("Interrupt Conig Write expects JSON with mode=interrupt_channels and channels[]"));
    QJsonObject object = document.object();
    // Accepts the object directly or wrapped as aiReadContent wraps it. An empty content object is
    // not unwrapped, so the mode is then looked for in the outer object.
    if (object.value(QStringLiteral("content_shape")).toString() == QLatin1String("json")
        && object.value(QStringLiteral("content")).isObject() && !object.value(QStringLiteral("content")).toObject().isEmpty())
        object = object.value(QStringLiteral("content")).toObject();
    if (object.value(QStringLiteral("mode")).toString().trimmed().toLower() != QLatin1String("interrupt_channels"))
        return fail("invalid_mode", trAi("Interrupt Conig Write requires mode=interrupt_channels"));
    if (!object.value(QStringLiteral("channels")).isArray())
        return fail("missing_channels", trAi("Interrupt Conig Write requires channels[]"));
    const QJsonArray channels = object.value(QStringLiteral("channels")).toArray();
    if (channels.isEmpty())
        return fail("missing_channels", trAi("channels[] must contain at least one channel object"));

    QStringList programs;
    QStringList shadows;
    if (m_plc) {
        for (ProgramEditorFrame *block : m_plc->getInterrupts()->blockList())
            programs << block->name();
        if (m_plc->shadowManager())
            shadows = m_plc->shadowManager()->shadowNames();
    }
    // The name in the spelling of the program (or command) it matches; empty with code set when refused.
    const auto checkHandler = [&](const QString &name, bool rising, QString *applied, const char **code, QString *message) {
        const QString t = name.trimmed();
        *applied = t;
        // An empty name is valid and means that the handler is to be cleared.
        if (t.isEmpty())
            return true;
        // Tested before the known names, so a shadow name gets its own error even if a program
        // matches it too.
        for (const QString &shadow : shadows) {
            if (shadow.compare(t, Qt::CaseInsensitive) == 0) {
                *code = "shadow_handler_forbidden";
                *message = rising ? trAi("rising_handler must not be an IRQC_SHANDOW name")
                                  : trAi("falling_handler must not be an IRQC_SHANDOW name");
                return false;
            }
        }
        // Matches without regard to case but hands back the known spelling: "irqc_0" becomes
        // "IRQC_0". The boxes are searched case-sensitively later, and the typed spelling would be
        // added there as a second entry.
        for (const QString &known : QStringList{QLatin1String(kDoRun), QLatin1String(kDoStop)} + programs) {
            if (known.compare(t, Qt::CaseInsensitive) == 0) {
                *applied = known;
                return true;
            }
        }
        *code = "handler_not_found";
        *message = (rising ? trAi("rising_handler \"%1\" was not found among IRQC programs")
                           : trAi("falling_handler \"%1\" was not found among IRQC programs"))
                       .arg(t);
        return false;
    };

    QList<ChannelChange> changes;
    for (const QJsonValue &value : channels) {
        if (!value.isObject())
            return fail("invalid_channels", trAi("Each channels[] entry must be a JSON object"));
        const QJsonObject entry = value.toObject();
        if (!entry.contains(QStringLiteral("index")))
            return fail("missing_index", trAi("Each channel object requires index (0-based, X0=0)"));
        ChannelChange change;
        const QJsonValue index = entry.value(QStringLiteral("index"));
        const double number = index.isDouble() ? index.toDouble() : -1;
        // Only a whole JSON number passes: 2.5 and a quoted "2" both become -1 and are refused by
        // the range check, which also keeps the row lookup below within m_rows.
        change.index = number == double(qint64(number)) ? int(number) : -1;
        if (change.index < 0 || change.index >= m_rows.size())
            return fail("invalid_channel_index", trAi("Channel index %1 is out of range (0..%2)").arg(change.index).arg(m_rows.size() - 1));
        if (entry.contains(QStringLiteral("enable"))) {
            change.setEnable = true;
            // Only a JSON true enables the channel; 1 or a quoted "true" counts as false.
            change.enable = entry.value(QStringLiteral("enable")).toBool(false);
        }
        if (entry.contains(QStringLiteral("edge"))) {
            change.edge = edgeOfWord(entry.value(QStringLiteral("edge")).toString());
            if (change.edge < 0)
                return fail("invalid_edge", trAi("edge must be rising, falling, or both"));
        }
        const char *code = nullptr;
        QString message;
        if (entry.contains(QStringLiteral("rising_handler"))) {
            change.setRising = true;
            if (!checkHandler(entry.value(QStringLiteral("rising_handler")).toString(), true, &change.rising, &code, &message))
                return fail(code, message);
        }
        if (entry.contains(QStringLiteral("falling_handler"))) {
            change.setFalling = true;
            if (!checkHandler(entry.value(QStringLiteral("falling_handler")).toString(), false, &change.falling, &code, &message))
                return fail(code, message);
        }
        changes.append(change);
    }

    const auto setHandler = [](QComboBox *box, const QString &name) {
        if (name.isEmpty()) {
            box->setCurrentIndex(-1);
            return;
        }
        int index = box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The name was checked against the project and not against this box, whose list may lack
        // it, so it is added to make it selectable.
        if (index < 0) {
            box->addItem(name);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    };
    // Entries are applied in order, so if an index appears twice the later values win. The setters
    // signal as usual, which means pairing and group writes already happen along the way.
    for (const ChannelChange &change : changes) {
        InterruptCtrl *row = m_rows.at(change.index);
        if (change.setEnable)
            row->enableBox->setChecked(change.enable);
        if (change.edge >= 0)
            row->edgeBox->setCurrentIndex(row->edgeBox->findData(change.edge));
        if (change.setRising)
            setHandler(row->risingBox, change.rising);
        if (change.setFalling)
            setHandler(row->fallingBox, change.falling);
        // When the entry gave only a falling handler, rising has to follow it. Setting falling to
        // "*Do Run" against a rising IRQC_0 ends with "*Do Stop" on rising.
        if (row->edge() == 2)
            row->pairHandlers(change.setFalling && !change.setRising ? row->fallingBox : row->risingBox);
    }
    applyToModule();
    result.ok = true;
    result.data.insert(QStringLiteral("mode"), QStringLiteral("interrupt_channels"));
    // Counts the entries received, so a channel listed twice counts twice.
    result.data.insert(QStringLiteral("channels_updated"), channels.size());
    result.data.insert(QStringLiteral("count"), channels.size());
    result.hint = trAi("Interrupt Conig channels updated. Call ReadLints(build=true) to compile.");
    return result;
}
