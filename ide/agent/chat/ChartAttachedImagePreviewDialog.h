#pragma once

#include <QDialog>
#include <QImage>

class ChartImageEditView;

// Shows an attached image; when editable the user marks or crops it, then
// inserts it (insert mode) or replaces the attachment with the edited copy.
class ChartAttachedImagePreviewDialog : public QDialog
{
    Q_OBJECT
public:
    ChartAttachedImagePreviewDialog(const QImage &image, bool editable, QWidget *parent = nullptr, bool insertMode = false);

    QImage resultImage() const { return m_result; }
    ChartImageEditView *view() const { return m_view; }

private:
    void addEditTools(class QHBoxLayout *row);
    void acceptEdited();
    void copyToClipboard();

    QImage m_result;
    bool m_insertMode = false;
    ChartImageEditView *m_view = nullptr;
};

// The accepted (possibly marked) screenshot, or a null image.
QImage previewScreenshotForInsert(const QImage &image, QWidget *parent);
// The token of the saved edited copy, or empty; the file of the given token is never changed.
QString editAttachedImage(const QString &fileToken, bool editable, QWidget *parent, const QString &sessionId = QString());
