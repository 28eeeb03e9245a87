#pragma once

#include <QString>

// The user id in the cloud account service's "session" cookie; 0 when it
// holds none.
int sessionCookieUserId(const QString &cookie);
