/*
 * Implements a small C interface for reading PDF text on top of poppler's C++ classes. Each handle
 * is a heap object wrapping a poppler object or extracted text, and the caller frees it with the
 * matching close function. Control runs from loading a document out of memory, to loading a page,
 * to extracting its text, which is then counted and copied out.
 */
#include "fpdfview.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <memory>
#include <vector>

struct fpdf_document_t__
{
    std::unique_ptr<poppler::document> document;
};

struct fpdf_page_t__
{
    std::unique_ptr<poppler::page> page;
};

// Holds its own copy of the text, so it stays usable after the page is closed.
struct fpdf_textpage_t__
{
    std::vector<unsigned short> text;
};

namespace {

// Kept per thread, so the error must be read on the thread that loaded the document.
thread_local unsigned long lastError = FPDF_ERR_SUCCESS;

void quietPoppler(const std::string &, void *) {}

// Looks for the marker at offsets 0 to 1023, so leading junk is tolerated. At least one byte must
// follow the marker.
bool startsLikePdf(const char *data, size_t size)
{
    for (size_t i = 0; i + 4 < size && i < 1024; ++i) {
        if (data[i] == '%' && data[i + 1] == 'P' && data[i + 2] == 'D' && data[i + 3] == 'F')
            return true;
    }
    return false;
}

} // namespace

void FPDF_InitLibraryWithConfig(const FPDF_LIBRARY_CONFIG *)
{
    // Replaces poppler's debug output handler for the whole process with one that discards
    // messages.
    poppler::set_debug_error_function(quietPoppler, nullptr);
}

FPDF_DOCUMENT FPDF_LoadMemDocument64(const void *data, size_t size, FPDF_BYTESTRING password)
{
    const char *bytes = static_cast<const char *>(data);
    // poppler takes the length as an int, so larger sizes are refused before the cast below.
    if (!bytes || size == 0 || size > size_t(INT32_MAX)) {
        lastError = FPDF_ERR_FILE;
        return nullptr;
    }
    if (!startsLikePdf(bytes, size)) {
        lastError = FPDF_ERR_FORMAT;
        return nullptr;
    }
    const std::string secret = password ? password : "";
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes, int(size), secret, secret));
    if (!document) {
        lastError = FPDF_ERR_FORMAT;
        return nullptr;
    }
    if (document->is_locked() || document->is_encrypted()) {
        lastError = FPDF_ERR_PASSWORD;
        return nullptr;
    }
    lastError = FPDF_ERR_SUCCESS;
    auto *handle = new fpdf_document_t__;
    handle->document = std::move(document);
    return handle;
}

unsigned long FPDF_GetLastError()
{
    return lastError;
}

int FPDF_GetPageCount(FPDF_DOCUMENT document)
{
    return document ? document->document->pages() : 0;
}

FPDF_PAGE FPDF_LoadPage(FPDF_DOCUMENT document, int pageIndex)
{
    if (!document || pageIndex < 0 || pageIndex >= document->document->pages())
        return nullptr;
    std::unique_ptr<poppler::page> page(document->document->create_page(pageIndex));
    if (!page)
        return nullptr;
    auto *handle = new fpdf_page_t__;
    handle->page = std::move(page);
    return handle;
}

void FPDF_ClosePage(FPDF_PAGE page)
{
    delete page;
}

void FPDF_CloseDocument(FPDF_DOCUMENT document)
{
    delete document;
}

FPDF_TEXTPAGE FPDFText_LoadPage(FPDF_PAGE page)
{
    if (!page)
        return nullptr;
    auto *handle = new fpdf_textpage_t__;
    // The default rectangle selects the whole page, and physical_layout keeps the arrangement seen
    // on the page.
    const poppler::ustring unicode = page->page->text(poppler::rectf(), poppler::page::physical_layout);
    handle->text.assign(unicode.begin(), unicode.end());
    return handle;
}

void FPDFText_ClosePage(FPDF_TEXTPAGE textPage)
{
    delete textPage;
}

int FPDFText_CountChars(FPDF_TEXTPAGE textPage)
{
    return textPage ? int(textPage->text.size()) : 0;
}

int FPDFText_GetText(FPDF_TEXTPAGE textPage, int startIndex, int count, unsigned short *result)
{
    if (!textPage || !result || startIndex < 0 || count < 0)
        return 0;
    // Negative when startIndex lies past the end, which the next line turns into zero units. With
    // 10 units, startIndex 7 and count 5, 3 are copied and 4 is returned.
    const int available = int(textPage->text.size()) - startIndex;
    const int taken = std::min(count, available < 0 ? 0 : available);
    for (int i = 0; i < taken; ++i)
        result[i] = textPage->text[size_t(startIndex + i)];
    // The terminator comes on top of count, so result needs room for count + 1 units.
    result[taken] = 0;
    return taken + 1;
}
