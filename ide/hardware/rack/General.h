/*
 * Declares the menubase page that shows a group as editable boxes; its data must be set before
 * attachStore, which builds the widgets.
 */
#pragma once

#include "MenuBase.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QScrollArea;

// The page of a "General" group: one box per channel with a field per parameter.
class General : public menubase
{
    Q_OBJECT
public:
    explicit General(QWidget *parent = nullptr);

    void restoreDefaults(bool selected) override;
    int attachStore(ModuleBase *moduleStore) override;

public slots:
    void onApplyChannelToOthers();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPage();
    void buildChannelBox(QGroupBox *box, int channel, const QString &title);
    QHBoxLayout *buildParameterRow(const MenuParameterPtr &parameter, int channel, QWidget *parent);
    // Channels count from 0 here, unlike in the box titles.
    void showApplyDialog(int channel);

    QGridLayout *m_grid = nullptr;
    // Owned by the scroll area once set as its widget.
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
};
