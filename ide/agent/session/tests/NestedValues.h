#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <random>
#include <vector>

// Values nested as deep as asked, and what a session file's reader gives back of one, told apart from the writer's
// code: QJsonDocument::fromJson takes 1,024 levels of arrays and objects, a document's root counted.
namespace NestedValues {

constexpr int kReaderDepth = 1024;

// Containers nested one in another, objects (one key "k") where `objects` says, arrays of one item elsewhere, the
// outermost first and a number innermost; from the container at `from` on.
inline QJsonValue chain(const std::vector<bool> &objects, size_t from = 0)
{
    QJsonValue inner = 7;
    for (size_t i = objects.size(); i-- > from;)
        inner = objects[i] ? QJsonValue(QJsonObject{{"k", inner}}) : QJsonValue(QJsonArray{inner});
    return inner;
}

// `depth` containers, each an object or an array as the generator draws.
inline std::vector<bool> drawKinds(int depth, std::mt19937 &random)
{
    std::vector<bool> objects(size_t(qMax(depth, 0)));
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i] = random() % 2 == 0;
    return objects;
}

// The chain as read back from a file where `enclosing` containers hold it: whole where its innermost container is
// within the reader's depth; otherwise its containers down to that depth, and the rest as its compact JSON text.
inline QJsonValue readBack(const std::vector<bool> &objects, int enclosing)
{
    const int kept = kReaderDepth - enclosing;
    if (int(objects.size()) <= kept)
        return chain(objects);
    const QJsonValue rest = chain(objects, size_t(kept));
    QJsonValue inner = QString::fromUtf8((rest.isObject() ? QJsonDocument(rest.toObject()) : QJsonDocument(rest.toArray()))
                                             .toJson(QJsonDocument::Compact));
    for (int i = kept; i-- > 0;)
        inner = objects[size_t(i)] ? QJsonValue(QJsonObject{{"k", inner}}) : QJsonValue(QJsonArray{inner});
    return inner;
}

} // namespace NestedValues
