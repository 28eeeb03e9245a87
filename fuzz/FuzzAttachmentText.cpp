// Attached workbooks and word documents as the assistant reads them into
// text. The first byte picks the input: 0 an .xlsx file, 1 the parts of a
// workbook package (see fuzzZipParts), 2 a word/document.xml zipped into a
// .docx, 3 that XML alone. A workbook's text stays within the text limit and
// is empty only with a reason; a .docx gives the text of its document.xml.
#include "FuzzZipParts.h"
#include "FuzzSupport.h"

#include <agent/attachments/ExternalAttachmentText.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ExternalAttachmentText;
    if (size == 0)
        return 0;
    const QByteArray input = fuzzBytes(data + 1, size - 1);
    QString error;
    switch (data[0] % 4) {
    case 0:
    case 1: {
        const QString path = fuzzFolder().filePath(QStringLiteral("book.xlsx"));
        if (!(data[0] % 4 == 0 ? fuzzWriteFile(path, input) : fuzzZipParts(input, path)))
            return 0;
        const QString text = extractXlsx(path, &error);
        if (text.size() > kMaxTextChars)
            fuzzFail("a workbook's text runs past the text limit");
        if (text.trimmed().isEmpty() && error.isEmpty())
            fuzzFail("a workbook without text has no reason");
        break;
    }
    case 2: {
        const QString path = fuzzFolder().filePath(QStringLiteral("spec.docx"));
        QByteArray parts;
        const QByteArray name("word/document.xml");
        if (input.size() > 0xFFFF)
            return 0;
        parts += char(name.size()) + name + char(input.size() & 0xFF) + char(input.size() >> 8) + input;
        if (!fuzzZipParts(parts, path))
            return 0;
        QString direct;
        if (extractDocx(path, &error) != (input.isEmpty() ? QString() : docxBodyText(input, &direct)))
            fuzzFail("a .docx reads other than its document.xml");
        break;
    }
    default: (void)docxBodyText(input, &error); break;
    }
    return 0;
}
