/*
 * Keeps a model's API key as protected text and moves it from older forms to the current one. The
 * version number picks the reader. The trimmed model id goes into every CredentialCipher call as
 * context, so storing and reading must see the same id.
 */
#include "AiModelConfig.h"

#include "CredentialCipher.h"
#include "LegacyScrambler.h"

namespace {

QString keyContext(const QString &id)
{
    return QStringLiteral("ai_model_key|") + id.trimmed();
}

} // namespace

QString AiModelConfig::apiKey() const
{
    if (apiKeyEnc.isEmpty())
        return QString();
    if (apiKeyVersion == 2)
        return CredentialCipher::decryptText(apiKeyEnc, keyContext(id));
    return LegacyScrambler::decode(apiKeyEnc);
}

bool AiModelConfig::setApiKey(const QString &plain)
{
    if (plain.trimmed().isEmpty()) {
        apiKeyEnc.clear();
        apiKeyVersion = 2;
        return true;
    }
    // Enciphered before any field is touched, so a failure leaves the earlier key and version as
    // they were.
    const QString stored = CredentialCipher::encryptText(plain, keyContext(id));
    if (stored.isEmpty())
        return false;
    apiKeyEnc = stored;
    apiKeyVersion = 2;
    return true;
}

bool AiModelConfig::upgradeKeyProtection()
{
    if (apiKeyEnc.isEmpty())
        return false;
    // Going through setApiKey also sets the version to 2.
    if (apiKeyVersion != 2)
        return setApiKey(LegacyScrambler::decode(apiKeyEnc));
    return keyUnderEarlierKey() && setApiKey(apiKey());
}

bool AiModelConfig::keyUnderEarlierKey() const
{
    // With no derivable key there is nothing to encipher again with, so the answer is false even
    // for an earlier text.
    if (apiKeyEnc.isEmpty() || apiKeyVersion != 2 || CredentialCipher::deriveKey(keyContext(id)).isEmpty())
        return false;
    bool underLegacyKey = false;
    (void)CredentialCipher::decryptText(apiKeyEnc, keyContext(id), &underLegacyKey);
    return underLegacyKey;
}

bool AiModelConfig::operator==(const AiModelConfig &o) const
{
    return id == o.id && name == o.name && baseUrl == o.baseUrl && modelId == o.modelId && auxModelId == o.auxModelId
        && apiKeyEnc == o.apiKeyEnc && apiKeyVersion == o.apiKeyVersion && builtin == o.builtin
        && useLoginKey == o.useLoginKey && temperature == o.temperature && topP == o.topP;
}
