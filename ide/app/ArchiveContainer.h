#pragma once

#include <QByteArray>
#include <QString>

// The envelope of project archives and protected files: the magic
// "REVERIVAR1", an optional "META" block of JSON and the payload, which runs
// to the end of the file and may be encrypted with AES-256-CBC.

struct ArchiveContainerParts
{
    bool ok = false;      // the bytes begin with the magic
    QByteArray payload;
    QByteArray metadata;  // empty when no block was recognised
};

struct ArchiveKey
{
    QByteArray key; // 32 bytes
    QByteArray iv;  // 16 bytes
};

QByteArray buildArchiveContainer(const QByteArray &payload, const QByteArray &metadata);
// Whether a reader will recognise the metadata as a block: 1 to 65,536 bytes
// beginning with '{' or '['. Anything else would be read as payload.
bool isReadableArchiveMeta(const QByteArray &metadata);
ArchiveContainerParts parseArchiveContainer(const QByteArray &bytes);

// Key and IV of payloads written before salted keys existed: unsalted
// SHA-256 of the password. Kept only so that such payloads still open.
ArchiveKey deriveArchiveKey(const QString &password);

// New payloads carry a header with a random salt and IV and take their key
// from PBKDF2-HMAC-SHA256 of the password. Decryption reads both that form
// and the older one. A wrong password fails (or, rarely, yields bytes that
// the next step refuses); nothing partial is returned. A payload naming more
// rounds than the IDE's own count is refused without running them.
QByteArray encryptArchivePayload(const QByteArray &plain, const QString &password, bool *ok = nullptr);
QByteArray decryptArchivePayload(const QByteArray &cipher, const QString &password, bool *ok = nullptr);

bool isArchiveContainerFile(const QString &path);
// Both refuse an empty password and leave a file that needs nothing alone.
// The file is replaced only when the whole new content was written.
bool encryptFileInPlace(const QString &path, const QString &password);
bool decryptFileInPlace(const QString &path, const QString &password);
bool readArchiveMeta(const QString &path, QString *metadata);

// The characters at even positions of a digest text.
QString passwordFromDigestText(const QString &digest);

// Program block files. A protected file is a container whose clear header
// lets the IDE open it without the password. The header's "md5" member holds
// the block's password record: for new files a salted, slow verifier of the
// password digest (never the digest itself); older files hold the digest.
// A payload under a random content key is read only with the one round its
// writer uses.
bool readProtectedFile(const QString &path, QByteArray &content, QString *metadata = nullptr,
                       bool *container = nullptr);
// With a hash (a digest or a record) the metadata must be a JSON object or
// empty; its "md5" member is set to the record of the hash.
bool writeProtectedFile(const QString &path, const QByteArray &content, const QString &hash,
                        const QString &metadata);

// The password record of a hash: a record stays as it is, an MD5 digest text
// becomes a new salted verifier. Blocks keep the record as their hash.
QString protectedPasswordRecord(const QString &hash);
bool isProtectedPasswordRecord(const QString &hash);
// Checks a typed password against a block's hash, record or older digest.
bool verifyProtectedPassword(const QString &hash, const QString &password);
