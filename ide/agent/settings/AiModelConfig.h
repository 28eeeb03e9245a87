#pragma once

#include <QString>

// One configured model endpoint of the AI settings. Its own API key is kept
// protected: in the machine-bound form (version 2) or, read from an older
// file, in the scramble of version 1.
struct AiModelConfig
{
    QString id;
    QString name;
    QString baseUrl;
    QString modelId;
    QString auxModelId;
    QString apiKeyEnc;
    int apiKeyVersion = 2;
    bool builtin = false;
    bool useLoginKey = false;  // requests use the signed-in account's key
    double temperature = -1.0; // negative: unset
    double topP = -1.0;

    // The plain key, empty when there is none or it cannot be read here.
    QString apiKey() const;
    // Stores the key in the version-2 form; false (nothing changed) when this
    // machine has no id to bind it to. An empty key clears it.
    [[nodiscard]] bool setApiKey(const QString &plain);
    // An older scramble, or a version-2 text under the earlier machine-only
    // key, enciphered again under the user's key when the machine allows;
    // true when the stored text changed.
    bool upgradeKeyProtection();
    // Whether the key is a version-2 text under the earlier machine-only key
    // that upgradeKeyProtection enciphers again: the user's key can be had.
    bool keyUnderEarlierKey() const;
    bool operator==(const AiModelConfig &other) const;
};
