#pragma once

#include <agent/chat/flow/ChartFlowSpec.h>

#include <QFrame>
#include <QSize>

class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPlainTextEdit;

// A flow chart of a reply drawn as a card; a click on a node with a project
// path reports that path. A document that does not parse shows the parser's
// message and the raw text instead.
class FlowChartCardWidget : public QFrame
{
    Q_OBJECT
public:
    explicit FlowChartCardWidget(QWidget *parent = nullptr);

    void setFlowJson(const QString &json);
    void setAvailableWidth(int width);

    const ChartRichRenderer::FlowSpec &spec() const { return m_spec; }
    QString errorText() const { return m_error; }
    int availableWidth() const { return m_availableWidth; }
    QGraphicsView *graphView() const { return m_view; }
    QGraphicsScene *scene() const { return m_scene; }

signals:
    void nodeActivated(const QString &framePath);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void clearContent();
    void buildErrorView();
    void buildGraphView();
    void rebuildScene();
    // The view within the card's margins, no taller than the chart needs.
    void fitView(int viewWidth);

    QString m_raw;
    ChartRichRenderer::FlowSpec m_spec;
    QString m_error;
    int m_availableWidth = 400;
    QSize m_content;
    bool m_built = false;
    QLabel *m_title = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPlainTextEdit *m_rawView = nullptr;
    QGraphicsView *m_view = nullptr;
    QGraphicsScene *m_scene = nullptr;
};
