/*
 * Sets and checks a block's password record through the protected-password functions; an empty
 * digest clears the record instead of being hashed.
 */
#include "BlockPassword.h"

#include <app/ArchiveContainer.h>
#include <plcmodel/userfunbase.h>

void setBlockPasswordDigest(userfunbase &block, const QString &md5Text)
{
    block.passwordHash = md5Text.isEmpty() ? QString() : protectedPasswordRecord(md5Text);
}

bool blockPasswordMatches(const userfunbase &block, const QString &typed)
{
    return verifyProtectedPassword(block.passwordHash, typed);
}
