// Linked into every benchmark program, whichever main it has: its HOME and XDG folders are its own from
// before main on, so running a benchmark never touches the user's folders. Made first among the
// program's static objects, in case one of them asks where a user folder is.
#include "PrivateUserFolders.h"

namespace {

const std::unique_ptr<QTemporaryDir> benchUserFolders __attribute__((init_priority(101))) =
    privateUserFolders(QStringLiteral(QUORVANTIS_BENCH_HOMES));

} // namespace
