#pragma once

#include <QString>

// The block that opens the user request message of a plan round. It is written in
// the interface language; the model adapter finds it to mark that message cacheable.
namespace PlanRequestBlock {

// The block as a plan round writes it before the request.
QString text();
// Its title: "[User request — authoritative for this PLAN]", or its translation.
QString title();
// Whether the message text holds the block, in the interface language or in English.
bool opens(const QString &messageText);

} // namespace PlanRequestBlock
