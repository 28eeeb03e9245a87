#include "ServiceTagReader.h"

#include <vector>

namespace Hmi {

namespace {

class ReaderOfEachTag : public ServiceTagReader
{
public:
    ReaderOfEachTag(std::function<ServiceTagValue(const QString &)> readTag, const QStringList &tags)
        : readTag(std::move(readTag)), tags(tags)
    {
    }

    void read(const int *places, int count, const Take &take) override
    {
        std::vector<ServiceTagValue> read;
        read.reserve(size_t(count));
        for (int at = 0; at < count; ++at)
            read.push_back(readTag && places[at] >= 0 ? readTag(tags.at(places[at])) : ServiceTagValue());
        std::vector<const QVariant *> values;
        std::vector<const QString *> qualities;
        for (const ServiceTagValue &r : read) {
            values.push_back(&r.value);
            qualities.push_back(&r.quality);
        }
        take(Values{values.data(), qualities.data()});
    }

private:
    std::function<ServiceTagValue(const QString &)> readTag;
    QStringList tags;
};

} // namespace

std::unique_ptr<ServiceTagReader> serviceTagReader(const ServiceHooks &hooks, const QStringList &tags)
{
    if (hooks.tagReader)
        return hooks.tagReader(tags);
    return std::make_unique<ReaderOfEachTag>(hooks.readTag, tags);
}

} // namespace Hmi
