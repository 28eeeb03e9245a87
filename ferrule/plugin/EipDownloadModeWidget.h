#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The row of a bus in the download dialog: shows what the download of the
// bus contains and lets the user choose it from a pop-up list. The choice
// lives in the configuration widget, so it outlasts the dialog.
class EipDownloadModeWidget : public QWidget
{
    Q_OBJECT
public:
    EipDownloadModeWidget(QObject *configWidget, const QString &text, QWidget *parent = nullptr);
    ~EipDownloadModeWidget() override;

    int mode() const { return m_mode; }
    QString modeText(int mode) const;
    QLabel *label() const { return m_label; }
    QPushButton *dropButton() const { return m_button; }
    QListWidget *actionList() const { return m_list; }

public slots:
    void setMode(int mode);

private:
    void onButtonClicked();
    void onItemClicked(QListWidgetItem *item);

    QPointer<QObject> m_configWidget;
    QString m_text;
    int m_mode = 0;
    QLabel *m_label = nullptr;
    QPushButton *m_button = nullptr;
    QListWidget *m_list = nullptr;
};
