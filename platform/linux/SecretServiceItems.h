#pragma once

#include "core/platform/SecureItemStore.h"

namespace brevito {

// Secret items in the desktop's Secret Service (GNOME Keyring, KWallet),
// over D-Bus, keyed by service and account. When the store cannot be
// reached or stays locked, it says so with a status; it never falls back to
// a file.
class SecretServiceItems : public SecureItemStore {
public:
    // The statuses this adapter answers besides success and the ones of the port.
    static constexpr Status notAvailable = -25291;
    static constexpr Status locked = -25308;
    static constexpr Status internalFailure = -26276;

    CopyResult copyData(const QString &service, const QString &account) override;
    Status update(const QString &service, const QString &account, const QByteArray &data) override;
    Status add(const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(const QString &service, const QString &account) override;
    std::optional<QString> errorMessage(Status status) const override;
};

} // namespace brevito
