#pragma once

#include <QString>

// What a log line holds of a message, so that no text a peer named in it (a page's element, a model's reply) can
// start a line that reads as one of the log's own: each further line of the message begins with
// kLogContinuation, which no line of its own begins with, and every other control character (tab aside) and
// Unicode line break is written as "\xHH" or "\uHHHH".
constexpr char kLogContinuation[] = "    | ";
QString logText(const QString &message);
