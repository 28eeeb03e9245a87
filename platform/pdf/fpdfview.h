#pragma once

// The document and text functions of the PDF library that the IDE calls,
// served by poppler. Only what the attachment text extraction needs.

#include <cstddef>
#include <cstdint>

extern "C" {

typedef struct fpdf_document_t__ *FPDF_DOCUMENT;
typedef struct fpdf_page_t__ *FPDF_PAGE;
typedef struct fpdf_textpage_t__ *FPDF_TEXTPAGE;
typedef const char *FPDF_BYTESTRING;
typedef unsigned short FPDF_WCHAR;

#define FPDF_ERR_SUCCESS 0
#define FPDF_ERR_UNKNOWN 1
#define FPDF_ERR_FILE 2
#define FPDF_ERR_FORMAT 3
#define FPDF_ERR_PASSWORD 4
#define FPDF_ERR_SECURITY 5
#define FPDF_ERR_PAGE 6

typedef struct FPDF_LIBRARY_CONFIG_
{
    int version;
    const char **m_pUserFontPaths;
    void *m_pIsolate;
    unsigned int m_v8EmbedderSlot;
} FPDF_LIBRARY_CONFIG;

void FPDF_InitLibraryWithConfig(const FPDF_LIBRARY_CONFIG *config);
// The bytes must outlive the document.
FPDF_DOCUMENT FPDF_LoadMemDocument64(const void *data, size_t size, FPDF_BYTESTRING password);
unsigned long FPDF_GetLastError();
int FPDF_GetPageCount(FPDF_DOCUMENT document);
FPDF_PAGE FPDF_LoadPage(FPDF_DOCUMENT document, int pageIndex);
void FPDF_ClosePage(FPDF_PAGE page);
void FPDF_CloseDocument(FPDF_DOCUMENT document);

FPDF_TEXTPAGE FPDFText_LoadPage(FPDF_PAGE page);
void FPDFText_ClosePage(FPDF_TEXTPAGE textPage);
int FPDFText_CountChars(FPDF_TEXTPAGE textPage);
// UTF-16 units written, the terminating zero included.
int FPDFText_GetText(FPDF_TEXTPAGE textPage, int startIndex, int count, unsigned short *result);

} // extern "C"
