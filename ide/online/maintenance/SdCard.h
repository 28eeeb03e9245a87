#pragma once

#include <QByteArray>
#include <QString>

// File access to the root of an SD card. A root that is a folder is a
// mounted card; any other root is the card's device (or an image of one),
// reached through mtools without mounting it.
namespace SdCard {

enum class WriteResult { Written, OpenFailed, Incomplete };

// Writes `data` as `name` in the card's root, replacing an existing file.
WriteResult writeRootFile(const QString &root, const QString &name, const QByteArray &data);

} // namespace SdCard
