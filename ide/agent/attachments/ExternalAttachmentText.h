#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

// Attached files as plain text: workbooks (one block per worksheet), word
// documents, PDF files (one block per page) and any other file as UTF-8.
namespace ExternalAttachmentText {

enum Kind { PlainText = 0, Xlsx = 1, Docx = 2, Pdf = 3 };

// The largest file or zip entry that is parsed.
constexpr qint64 kMaxParsedBytes = 64ll * 1024 * 1024;
// The longest text a workbook gives: its empty rows and columns are written
// out, so a few cells far apart would stand for billions of characters.
constexpr int kMaxTextChars = 16 * 1024 * 1024;

Kind detectKind(const QFileInfo &file);
bool isLegacyOfficeFile(const QFileInfo &file);
QString kindName(int kind);
QString extractText(const QFileInfo &file, QString *error = nullptr);
QString extractByKind(const QString &path, int kind, QString *error = nullptr);
QString extractXlsx(const QString &path, QString *error = nullptr);
QString extractDocx(const QString &path, QString *error = nullptr);
QByteArray readZipEntry(const QString &archivePath, const QString &entryName, QString *error = nullptr);
QString docxBodyText(const QByteArray &documentXml, QString *error = nullptr);
QString readPlainText(const QString &path, QString *error = nullptr);

struct Limits
{
    int lineCutAboveChars = 16384;
    int maxInlineChars = 204800;
    int maxLines = 200;
    int maxChars = -1;
    qint64 maxFileBytes = kMaxParsedBytes;
};

struct LimitedResult
{
    bool ok = false;
    bool tooLargeToInline = false;
    bool failed = false;
    QString text;
    bool truncated = false;
    QString error;
    QString format;
    int textChars = 0;
    int lineCount = 0;
};

LimitedResult extractLimited(const QFileInfo &file, const Limits &limits);
QString applyLimits(const QString &text, const Limits &limits, bool *truncated);

} // namespace ExternalAttachmentText

// The text layer of PDF files, page by page.
namespace AttachPdfText {

enum ResultCode { Ok = 0, OpenFailed = 1, Encrypted = 2, Corrupt = 3, NoTextLayer = 4, Unavailable = 5 };

QString extractText(const QString &path, int *pageCount = nullptr, int *code = nullptr);
QString errorMessage(int code);

} // namespace AttachPdfText
