#pragma once

#include <hardware/rack/MenuBase.h>
#include <hardware/rack/ModuleData.h>

#include <QList>
#include <QPointer>
#include <QWidget>

class HSCForm;
class HSPulseForm;
class HSPulseGraphicsView;
class PLC_Project;
class QComboBox;
class QDomDocument;
class QDomElement;

// A page of a pulse axis or counter frame. Each value widget is tied to the
// parameter of the group that carries its object name; the page moves values
// between its widgets, the parameters' channel values and the frame's XML.
class HSPluseBaseForm : public QWidget
{
    Q_OBJECT
public:
    struct ParamBinding
    {
        QPointer<QWidget> widget;
        MenuParameterPtr parameter;
    };

    HSPluseBaseForm(PLC_Project *project, menubase *group, QWidget *parent);

    virtual void bindParameters(QList<QComboBox *> *hostCombos);
    virtual void saveXml(QDomDocument &document, QDomElement &pageElement);
    virtual void loadXml(const QDomElement &pageElement);
    virtual void refreshView() {}

    void storeToParameters();
    void loadFromParameters();
    int channelIndex() const;
    static void connectPageSignals(HSPluseBaseForm *page);
    static void loadPageXml(HSPluseBaseForm *page, const QDomElement &frameElement);
    static void savePageXml(HSPluseBaseForm *page, QDomDocument &document, QDomElement &frameElement);
    // The value of a bound combo box's current item; 0 without one.
    static int comboValue(const QComboBox *combo);
    static void selectValue(QComboBox *combo, int value);
    // Shows the signal of a wiring diagram entry: nothing for an unassigned signal.
    static void setSignalLabel(HSPulseGraphicsView *view, int index, const QComboBox *signal, const QComboBox *polarity,
                               const QString &caption);

    const QList<ParamBinding> &bindings() const { return m_bindings; }
    menubase *paramGroup() const { return m_group; }
    // The picture file of the module whose store holds the group; empty when none.
    QString modulePicturePath() const;

protected:
    // The value text a widget is written with; empty for widgets that are not written.
    static QString valueText(QWidget *widget);

    QPointer<PLC_Project> m_project;
    QPointer<menubase> m_group;
    HSPulseForm *m_pulseForm;
    HSCForm *m_counterForm;
    bool m_updating = false;
    QList<ParamBinding> m_bindings;
};
