#pragma once

#include <QDockWidget>

class buildMainwnd;

// The bottom dock that hosts the build output.
class BuildDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit BuildDockWidget(QWidget *parent = nullptr);

    buildMainwnd *mainWnd() const { return m_mainWnd; }

public slots:
    void showBuildInfo(const QString &plcName, const QString &path, const QString &text);

private:
    buildMainwnd *m_mainWnd = nullptr;
};
