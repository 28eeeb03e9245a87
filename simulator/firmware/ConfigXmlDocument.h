#pragma once

#include "ConfigXmlElement.h"

#include <memory>
#include <vector>

struct StoredFileInfo;

// Result codes of the configuration reader.
enum ConfigXmlResult : int {
    ConfigXmlOk = 0,
    ConfigXmlNoFileInfo = 3,
    ConfigXmlOpenFailed = 4,
    ConfigXmlReadFailed = 5,
    ConfigXmlNotWellFormed = 6,
    ConfigXmlEmpty = 7,
    ConfigXmlStopped = 8,
    ConfigXmlOutOfMemory = 9,
};

// A configuration file parsed as an element tree.
class ConfigXmlDocument
{
public:
    // The root when the name is empty or equals the root's name; else none.
    ConfigXmlElement *rootElement(const char *name = nullptr) const;
    int resultCode() const { return m_result; }

private:
    friend int configXmlLoadDocument(ConfigXmlDocument *, const char *, const StoredFileInfo *);
    friend struct ConfigXmlHandler;

    std::unique_ptr<ConfigXmlElement> m_root;
    std::vector<ConfigXmlElement *> m_open;
    int m_result = 0;
};

using ConfigXmlStartCallback = void (*)(void *user, const char *name, const char **attributes);
using ConfigXmlEndCallback = void (*)(void *user, const char *name);

// What one parse works on: a document (tree mode) or the caller's callbacks.
struct ConfigXmlHandler {
    ConfigXmlDocument *document = nullptr;
    ConfigXmlStartCallback start = nullptr;
    ConfigXmlEndCallback end = nullptr;
    void *user = nullptr;
    void *parser = nullptr;
    bool stop = false;

    void startElement(const char *name, const char **attributes);
    void endElement(const char *name);
};

// Parses a stored file; without information the attribute record of the name is read.
int configXmlParseFile(const char *fileName, const StoredFileInfo *info, ConfigXmlHandler *handler,
                       bool treeMode);
int configXmlParseEvents(const char *fileName, const StoredFileInfo *info,
                         ConfigXmlStartCallback start, ConfigXmlEndCallback end, void *user);
// Always 0; the outcome is the document's root and result code.
int configXmlLoadDocument(ConfigXmlDocument *document, const char *fileName,
                          const StoredFileInfo *info = nullptr);

// Readers of an Expat attribute list (alternating names and values).
const char *xmlAttrText(const char **attributes, const char *name, const char *fallback);
int xmlAttrInt(const char **attributes, const char *name, int defaultValue);
bool xmlAttrBool(const char **attributes, const char *name, bool defaultValue);
