#pragma once

#include <QString>

namespace Hmi {

// The stored form of a PIN or password: "sha256$" + hex salt + "$" + hex of
// SHA-256(salt bytes + UTF-8 secret). The runtime and the panel verify exactly
// this format, so it stays one salted round.

// A new 8-byte salt from the system generator for every call; empty for an empty secret.
QString makeSecretHash(const QString &secret);

bool secretHashLooksValid(const QString &stored);

// Compares the digests in constant time.
bool verifySecretHash(const QString &stored, const QString &secret);

} // namespace Hmi
