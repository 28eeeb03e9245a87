#pragma once

#include <QString>

namespace Hmi {

// A runtime's claim on its pack: an exclusive lock on the pack's folder or zip for as long as the runtime
// runs, so that a second runtime on the same pack stops before it opens the pack's history or starts services
// beside the first (an MQTT client with the same client id would throw the first off its broker).
class PackClaim
{
public:
    enum Outcome { Claimed, TakenByAnother, NotClaimable };

    PackClaim() = default;
    ~PackClaim();
    PackClaim(const PackClaim &) = delete;
    PackClaim &operator=(const PackClaim &) = delete;

    // Claims path (a folder or a file). NotClaimable, with the reason, when it cannot be opened: nothing is
    // then claimed, and the runtime reports the missing pack as it does without a claim.
    [[nodiscard]] Outcome claim(const QString &path, QString *problem = nullptr);

private:
    int m_fd = -1;
};

} // namespace Hmi
