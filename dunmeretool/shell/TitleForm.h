#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QIcon;
class QPushButton;
class QSize;

// The title bar of the tool's frameless windows: icon and title on the left,
// maximise and close on the right; dragging it moves its host window.
class TitleForm : public QWidget
{
    Q_OBJECT
public:
    explicit TitleForm(QWidget *parent = nullptr);
    // The title bar of one of the tool's dialogs: no maximise button, moving and closing the dialog.
    static TitleForm *forDialog(QWidget *dialog, const char *objectName, const QString &iconFile, const QString &text);

    void setHostWindow(QWidget *window);
    void setTitleText(const QString &text);
    void setTitleIcon(const QIcon &icon);
    void setTitleIconSize(const QSize &size);
    void hideMaxButton();
    void toggleMaximized();
    QString titleText() const;

private slots:
    void on_maxbutton_clicked();
    void on_closebutton_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPointer<QWidget> hostWindow;
    QPoint dragOffset;
    int maximizedState = 0;
    QPushButton *titleButton;
    QPushButton *maxButton;
    QPushButton *closeButton;
};
