#pragma once

#include <QByteArray>
#include <array>
#include <optional>

namespace brevito {

// The Secret Service's "dh-ietf1024-sha256-aes128-cbc-pkcs7" transfer: a
// Diffie-Hellman exchange in the 1024-bit IETF group agrees on an AES-128 key
// (HKDF-SHA256), so secrets cross the bus encrypted rather than in the clear.
class SecretServiceCipher {
public:
    static constexpr const char *algorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

    // A secret as it travels: the CBC initialisation vector and the ciphertext.
    struct Sealed {
        QByteArray parameters;
        QByteArray value;
    };

    // Makes a fresh key pair.
    SecretServiceCipher();
    ~SecretServiceCipher();
    SecretServiceCipher(const SecretServiceCipher &) = delete;
    SecretServiceCipher &operator=(const SecretServiceCipher &) = delete;

    // Big-endian, as the service expects it; empty when no key pair could be made.
    QByteArray publicKey() const { return m_publicKey; }
    // Derives the shared key from the service's public key; false for a key
    // outside the group, which would give away the secret.
    bool agree(const QByteArray &servicePublicKey);

    // Nothing before a key is agreed.
    std::optional<Sealed> seal(const QByteArray &secret) const;
    // Nothing when the secret was not sealed with the agreed key.
    std::optional<QByteArray> open(const Sealed &sealed) const;

private:
    QByteArray m_privateKey;
    QByteArray m_publicKey;
    std::optional<std::array<unsigned char, 16>> m_key;
};

} // namespace brevito
