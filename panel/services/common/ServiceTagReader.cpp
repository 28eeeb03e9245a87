/*
 * Chooses how a service reads its fixed list of tags: through the host's own reader, or through a
 * fallback that calls readTag for each place asked and hands out pointers into its own storage.
 */
#include "ServiceTagReader.h"

#include <vector>

namespace Hmi {

namespace {

class ReaderOfEachTag : public ServiceTagReader
{
public:
    ReaderOfEachTag(std::function<ServiceTagValue(const QString &)> readTag, const QStringList &tags)
        : readTag(std::move(readTag)), tags(tags), taken(size_t(tags.size()))
    {
        // The vector already has its final size and is never resized, so these pointers stay good
        // for the reader's life; read assigns new values into the same elements.
        for (const ServiceTagValue &value : taken) {
            values.push_back(&value.value);
            qualities.push_back(&value.quality);
        }
    }

    void read(const int *places, int count, const Take &take) override
    {
        for (int at = 0; at < count; ++at) {
            if (places[at] >= 0)
                taken[size_t(places[at])] = readTag ? readTag(tags.at(places[at])) : ServiceTagValue();
        }
        take(Values{values.data(), qualities.data()});
    }

private:
    std::function<ServiceTagValue(const QString &)> readTag;
    QStringList tags;
    // What the reads gave, by place.
    std::vector<ServiceTagValue> taken;
    std::vector<const QVariant *> values;
    std::vector<const QString *> qualities;
};

} // namespace

std::unique_ptr<ServiceTagReader> serviceTagReader(const ServiceHooks &hooks, const QStringList &tags)
{
    if (hooks.tagReader)
        return hooks.tagReader(tags);
    return std::make_unique<ReaderOfEachTag>(hooks.readTag, tags);
}

} // namespace Hmi
