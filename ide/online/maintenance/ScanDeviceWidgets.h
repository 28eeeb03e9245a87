#pragma once

#include <foundation/widgets/IpAddressEdit.h>

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

// The DHCP choice of a scanned controller: white while it shows what the
// controller reported or was last given, yellow once changed.
class DHCPCombox : public QComboBox
{
    Q_OBJECT
public:
    explicit DHCPCombox(QWidget *parent = nullptr);
    void setConfirmedText(const QString &text);
    QString confirmedText() const { return m_confirmed; }

signals:
    void DHCPChanged(const QString &text);

public slots:
    void onCurrentTextChanged(const QString &text);

private:
    QString m_confirmed;
};

// An address of a scanned controller, painted yellow while it differs from
// the confirmed one.
class IPLineEdit : public IpAddressEdit
{
    Q_OBJECT
public:
    explicit IPLineEdit(QWidget *parent = nullptr);
    void setConfirmedText(const QString &text);
    QString confirmedText() const { return m_confirmed; }
    // The current text becomes the confirmed one.
    void commit();

public slots:
    void onTextChanged(const QString &text);

private:
    void paint(bool confirmed);
    QString m_confirmed;
};

// A button that runs the chosen action and an arrow that drops down the list
// of actions to choose from.
class ActionSelectWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ActionSelectWidget(QWidget *parent = nullptr);
    ~ActionSelectWidget() override;

    void addAction(const QString &text, const QIcon &icon, int id);
    QPushButton *actionButton() const { return m_action; }
    QListWidget *actionList() const { return m_list; }
    QString selectedText() const;
    int selectedId() const;

public slots:
    void onArrowClicked();
    void onListItemClicked(QListWidgetItem *item);

private:
    void select(QListWidgetItem *item);

    QPushButton *m_action;
    QToolButton *m_arrow;
    QListWidget *m_list;
    QListWidgetItem *m_selected = nullptr;
};
