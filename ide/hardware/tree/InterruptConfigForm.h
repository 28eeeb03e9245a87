#pragma once

#include <hardware/rack/MenuBase.h>
#include <app/Global.h>
#include <frames/AiFrameReadResult.h>
#include <frames/Framebase.h>

#include <QList>
#include <QPointer>
#include <QVariant>

class InterruptConfigForm;
class QCheckBox;
class QComboBox;

// One interrupt input: enabled, edge, and the handler of each edge.
class InterruptCtrl : public QWidget
{
    Q_OBJECT
public:
    InterruptCtrl(InterruptConfigForm *form, const QString &channelName, QWidget *parent = nullptr);

    // The shown edge text of each edge, in every shipped language; the edge of a stored text, -1 for none.
    static int edgeOfText(const QString &text);
    static QString edgeSourceText(int edge);

    void fillHandlers(QComboBox *box, const QStringList &names, bool rising, const QString &selected);
    void pairHandlers(QComboBox *changed);
    // The edge box's data; rising without an entry.
    int edge() const;
    QString risingHandler() const;
    QString fallingHandler() const;
    // Enables the handler boxes the edge uses; both edges pair their handlers.
    void applyEdgeRule();

    QCheckBox *enableBox;
    QComboBox *edgeBox;
    QComboBox *risingBox;
    QComboBox *fallingBox;

private:
    InterruptConfigForm *m_form;
    bool m_pairing = false;
};

// The input interrupts of the CPU: one row per channel of its
// "interrupt_config" group, each change written back into the group at once.
class InterruptConfigForm : public Framebase
{
    Q_OBJECT
public:
    explicit InterruptConfigForm(PLC_Project *plc, QWidget *parent = nullptr);

    void open(QDomElement &element) override;
    void save(QDomDocument *document, QDomElement *element) override;
    void print() override;
    // The AI assistant's view of the rows: one JSON shape, mode "interrupt_channels".
    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    // All or nothing: every entry is checked before any is applied.
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    static QString aiWriteHint();

    void applyToModule();
    void loadFromModule();
    QByteArray parameterBytes();
    QString printBody();
    // "X" and the index in octal, three digits.
    static QString channelName(int index);
    // -1 for an empty or unknown name.
    int handlerNumber(const QString &name) const;
    QString handlerName(int number) const;
    // The handler names a box offers: interrupt programs, shadows, then the two commands.
    QStringList handlerNames() const;

    QList<InterruptCtrl *> rows() const { return m_rows; }
    menubase *parameterGroup() const { return m_group; }
    QWidget *rowBox() const { return m_rowBox; }

public slots:
    void updateInterrruptSrc(BroadcastMsg msg, QVariant value);

private:
    QPointer<PLC_Project> m_plc;
    QPointer<menubase> m_group;
    QList<InterruptCtrl *> m_rows;
    bool m_loading = false;
    QWidget *m_rowBox = nullptr;
};
