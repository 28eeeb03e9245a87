#include "ConfigXmlDocument.h"

#include "OsLayer.h"
#include "StoredFiles.h"

#include <expat.h>

#include <cstdlib>
#include <cstring>

namespace {

void *xmlMalloc(size_t size)
{
    return osMalloc(size);
}

void *xmlRealloc(void *block, size_t size)
{
    return std::realloc(block, size);
}

void xmlFree(void *block)
{
    osFree(block);
}

void XMLCALL onStart(void *user, const XML_Char *name, const XML_Char **attributes)
{
    static_cast<ConfigXmlHandler *>(user)->startElement(name, attributes);
}

void XMLCALL onEnd(void *user, const XML_Char *name)
{
    static_cast<ConfigXmlHandler *>(user)->endElement(name);
}

} // namespace

ConfigXmlElement *ConfigXmlDocument::rootElement(const char *name) const
{
    if (!m_root)
        return nullptr;
    if (!name || !*name || m_root->name() == name)
        return m_root.get();
    return nullptr;
}

void ConfigXmlHandler::startElement(const char *name, const char **attributes)
{
    if (document) {
        auto element = std::make_unique<ConfigXmlElement>(QByteArray(name));
        for (const char **a = attributes; a && a[0] && a[1]; a += 2)
            element->addAttribute(QByteArray(a[0]), QByteArray(a[1]));
        ConfigXmlElement *placed;
        if (document->m_open.empty()) {
            document->m_root = std::move(element);
            placed = document->m_root.get();
        } else {
            placed = document->m_open.back()->appendChild(std::move(element));
        }
        document->m_open.push_back(placed);
    }
    if (start)
        start(user, name, attributes);
    if (stop)
        XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE);
}

void ConfigXmlHandler::endElement(const char *name)
{
    if (end)
        end(user, name);
    if (stop)
        XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE);
    if (document && !document->m_open.empty())
        document->m_open.pop_back();
}

int configXmlParseFile(const char *fileName, const StoredFileInfo *info, ConfigXmlHandler *handler,
                       bool treeMode)
{
    if (!fileName || !handler)
        return ConfigXmlOpenFailed;
    StoredFileInfo stored;
    if (!info) {
        if (!readStoredFileInfo(fileName, &stored))
            return ConfigXmlNoFileInfo;
        info = &stored;
    }
    if (info->size == 0)
        return ConfigXmlEmpty;
    FsFile *file = nullptr;
    if (fsOpen(&file, fileName, 0) != 0)
        return ConfigXmlOpenFailed;
    if (fsSeek(file, 0) != 0) {
        fsClose(&file);
        return ConfigXmlReadFailed;
    }
    const XML_Memory_Handling_Suite memory = {xmlMalloc, xmlRealloc, xmlFree};
    XML_Parser parser = XML_ParserCreate_MM(nullptr, &memory, nullptr);
    if (!parser) {
        fsClose(&file);
        return ConfigXmlOutOfMemory;
    }
    auto *buffer = static_cast<quint8 *>(osMalloc(1024));
    if (!buffer) {
        XML_ParserFree(parser);
        fsClose(&file);
        return ConfigXmlOutOfMemory;
    }
    if (!treeMode)
        handler->document = nullptr;
    XML_SetUserData(parser, handler);
    XML_SetElementHandler(parser, onStart, onEnd);
    handler->parser = parser;
    handler->stop = false;

    int result = ConfigXmlOk;
    quint32 consumed = 0;
    quint32 offset = 0;
    while (consumed < info->size) {
        quint32 got = 0;
        const quint32 want = qMin<quint32>(1024, info->size - consumed);
        if (fsRead(file, buffer, want, &got) != 0 || got == 0) {
            result = ConfigXmlReadFailed;
            break;
        }
        if (info->isScrambled())
            descrambleChunk(buffer, got, &offset);
        consumed += got;
        const XML_Status status = XML_Parse(parser, reinterpret_cast<const char *>(buffer), int(got),
                                            consumed >= info->size);
        if (handler->stop) {
            result = ConfigXmlStopped;
            break;
        }
        if (status != XML_STATUS_OK) {
            result = XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY ? ConfigXmlOutOfMemory
                                                                     : ConfigXmlNotWellFormed;
            break;
        }
    }
    fsClose(&file);
    XML_ParserFree(parser);
    osFree(buffer);
    handler->parser = nullptr;
    if (result != ConfigXmlOk)
        return result;
    if (consumed != info->size || (info->isScrambled() && offset != info->size))
        return ConfigXmlReadFailed;
    if (treeMode && (!handler->document || !handler->document->rootElement()))
        return ConfigXmlNotWellFormed;
    return ConfigXmlOk;
}

int configXmlParseEvents(const char *fileName, const StoredFileInfo *info,
                         ConfigXmlStartCallback start, ConfigXmlEndCallback end, void *user)
{
    ConfigXmlHandler handler;
    handler.start = start;
    handler.end = end;
    handler.user = user;
    return configXmlParseFile(fileName, info, &handler, false);
}

int configXmlLoadDocument(ConfigXmlDocument *document, const char *fileName, const StoredFileInfo *info)
{
    if (!document)
        return 0;
    document->m_root.reset();
    document->m_open.clear();
    document->m_result = 0;
    ConfigXmlHandler handler;
    handler.document = document;
    document->m_result = configXmlParseFile(fileName, info, &handler, true);
    document->m_open.clear();
    if (document->m_result != 0)
        document->m_root.reset();
    return 0;
}

const char *xmlAttrText(const char **attributes, const char *name, const char *fallback)
{
    if (!attributes || !name)
        return fallback;
    for (const char **a = attributes; a[0] && a[1]; a += 2) {
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    }
    return fallback;
}

int xmlAttrInt(const char **attributes, const char *name, int defaultValue)
{
    const char *text = xmlAttrText(attributes, name, nullptr);
    if (!text || !*text)
        return defaultValue;
    return int(std::strtol(text, nullptr, 10));
}

bool xmlAttrBool(const char **attributes, const char *name, bool defaultValue)
{
    const char *text = xmlAttrText(attributes, name, nullptr);
    if (!text)
        return defaultValue;
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0)
        return true;
    if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0)
        return false;
    return std::strtol(text, nullptr, 10) != 0;
}
