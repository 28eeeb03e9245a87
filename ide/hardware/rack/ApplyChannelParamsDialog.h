/*
 * Declares the tree dialog that General opens with all of a group's parameters and menuparameter
 * opens with just itself; both pass the source channel and run it with exec.
 */
#pragma once

#include <QDialog>
#include <QList>

class menuparameter;
class QTreeWidget;
class QTreeWidgetItem;

// Copies one channel's parameter values to the channels and parameters the user ticks.
class ApplyChannelParamsDialog : public QDialog
{
    Q_OBJECT
public:
    // The roles start at Qt::UserRole to stay clear of those Qt itself uses for item data.
    enum Role { KindRole = Qt::UserRole, ChannelRole, ParameterRole, NameRole, SourceTextRole, TargetTextRole };

    ApplyChannelParamsDialog(int sourceChannel, const QList<menuparameter *> &parameters, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    static QString paramValueText(menuparameter *parameter, int channel);

public slots:
    void onTreeItemChanged(QTreeWidgetItem *item, int column);
    void onSelectAll();
    void onInvertSelection();
    void onAccepted();

private:
    void fill();
    QList<QTreeWidgetItem *> collectParamItems() const;
    static void updateParamItemText(QTreeWidgetItem *item);
    static void updateChannelItemState(QTreeWidgetItem *channelItem);
    void applyCheckedParams();

    int m_sourceChannel;
    // Borrowed pointers: the parameters must outlive the dialog.
    QList<menuparameter *> m_parameters;
    QTreeWidget *m_tree = nullptr;
};
