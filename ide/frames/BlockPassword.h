#pragma once

#include <QString>

class userfunbase;

// A new block password arrives as its MD5 text (empty: no password) and is
// kept as a salted, slow verifier; blocks of older files keep theirs.
void setBlockPasswordDigest(userfunbase &block, const QString &md5Text);
bool blockPasswordMatches(const userfunbase &block, const QString &typed);
