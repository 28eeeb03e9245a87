#pragma once

#include <foundation/link/LinkProtocol.h>

// How a run control request ended. Each value is the link result code the
// transfer dialogs show for it (`PLCConnect::resultText`).
enum class [[nodiscard]] RunControlResult : int {
    Ok = Link::ResultOk,                             // the device took the state
    NotConfirmed = Link::ResultError,                // no confirmation within the link's attempts
    NoLink = Link::ResultParametersNotDefined,       // neither the given nor the active link exists
    NotConnected = Link::ResultOpenFailed,           // the link could not be brought up
    Refused = Link::ResultControlDenied,             // the control password prompt was cancelled or refused
};

inline int linkResultCode(RunControlResult result)
{
    return static_cast<int>(result);
}
