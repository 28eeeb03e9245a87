#pragma once

#include <QMainWindow>

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

enum class BuildMessageSeverity { None, Error, Warning, Information };

// Classifies a build message by its leading word (English or Chinese).
BuildMessageSeverity buildMessageSeverity(const QString &text);
// Lines cut into pieces of at most 120 characters, for tool tips.
QString wrapToolTipText(const QString &text);

// The build output: messages grouped by PLC, severity counters and filters,
// copying, and a double-click that asks for the program unit of a message.
class buildMainwnd : public QMainWindow
{
    Q_OBJECT
public:
    explicit buildMainwnd(QWidget *parent = nullptr);

    void addBuildMessage(const QString &plcName, const QString &path, const QString &text);
    void applySeverityFilter();
    // Scrolls the first shown error into view; nothing without one.
    void revealFirstError();

    QTreeWidget *treeWidget() const { return m_tree; }
    QPushButton *errorFilterButton() const { return m_errorButton; }
    QPushButton *infoFilterButton() const { return m_infoButton; }
    QPushButton *warningFilterButton() const { return m_warningButton; }
    QPushButton *clearButton() const { return m_clearButton; }

    // The context menu for a position of the tree's viewport, or null when
    // no item is there; selects the item first when it is not selected.
    QMenu *createContextMenu(const QPoint &position);

signals:
    void showPathFarme(QString path, QString info);

public slots:
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void onClear();
    void onTreeWidgetContextMenu(const QPoint &position);
    void copySelectedBuildInfo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *addFilterButton(const QString &icon, const QString &toolTip);
    void setButtonTexts(const QString &warningFormat, const QString &infoFormat);
    QPushButton *filterButtonFor(BuildMessageSeverity severity) const;
    void initColumnLayout();
    void fitInfoColumn();
    int timeColumnWidth() const;
    void onSectionResized(int logicalIndex);

    QTreeWidget *m_tree = nullptr;
    QPushButton *m_errorButton = nullptr;
    QPushButton *m_infoButton = nullptr;
    QPushButton *m_warningButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    int m_errors = 0;
    int m_warnings = 0;
    int m_informations = 0;
    bool m_firstShown = false;
    bool m_layoutInitialised = false;
    bool m_resizing = false;
};
