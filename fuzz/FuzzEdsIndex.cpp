// An EDS file of the installation's library as the assistant's EDS index
// reads it: the sections it keeps become one product chunk and one chunk per
// connection, each of the file's key and under an id of its own, scored
// against a query made of the file's own words. The rest of the input, read
// as a stored embedding, reads back to the same bytes.
#include "FuzzFiles.h"
#include "FuzzSupport.h"

#include <agent/knowledge/eds_index/EipEdsIndexService.h>

#include <QSet>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace EipEdsIndexService;
    const QByteArray bytes = fuzzBytes(data, size);
    const QString path = fuzzFolder().filePath(QStringLiteral("device.eds"));
    if (!fuzzWriteFile(path, bytes))
        return 0;
    const EdsDocument document = parseEdsFile(path);
    EdsSourceFile file;
    file.eds_key = edsKeyFor(QStringLiteral("Vendor/device.eds"));
    file.absolutePath = path;
    file.relativePath = QStringLiteral("Vendor/device.eds");
    file.vendor = document.vendName;
    file.product = document.prodName;
    file.catalog = document.catalog;
    const QList<EdsChunk> chunks = buildChunks(file, document);
    if (chunks.size() != 1 + document.connections.size())
        fuzzFail("not one chunk per connection besides the product's");
    QSet<QString> ids;
    const QStringList tokens = queryTokens(QString::fromUtf8(bytes.left(256)));
    for (const EdsChunk &chunk : chunks) {
        if (chunk.eds_key != file.eds_key || chunk.chunk_id.isEmpty())
            fuzzFail("a chunk without the file's key or an id");
        ids.insert(chunk.chunk_id);
        if (keywordScore(chunk, tokens) < 0)
            fuzzFail("a negative keyword score");
    }
    if (ids.size() != chunks.size())
        fuzzFail("two chunks share an id");
    for (const EdsConnectionEntry &connection : document.connections) {
        (void)resolveAssemblyRef(document, connection.o2tAssembly);
        (void)resolveParamRef(document, connection.o2tSize);
    }
    (void)splitEdsFields(QString::fromUtf8(bytes.left(1024)));

    const std::vector<float> vector = blobVector(bytes);
    if (!vector.empty() && vectorBlob(vector) != bytes)
        fuzzFail("a stored embedding does not read back to its bytes");
    return 0;
}
