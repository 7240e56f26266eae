// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>
#include <stop_token>

class QLabel;
class QProgressBar;
class QPushButton;

namespace brevito {

class AppEnvironment;

// Connect and disconnect for one sign-in ("Spotify", "Microsoft 365"): the
// button that fits, a spinner and Cancel while the browser is out, and why the
// last attempt failed.
class AccountConnectionRow : public QWidget {
    Q_OBJECT

public:
    struct Account {
        QString name;
        // Object names are this prefix and the part's name ("connectButton" with none).
        QString objectPrefix;
        // Signs in; the stop token cancels the wait for the browser, or for the
        // secret store's unlock prompt, which begins when the callback is called.
        using Connect = std::function<QCoro::Task<>(std::stop_token, std::function<void()>)>;
        Connect connect;
        // Disconnects; or says why it would leave something behind, and does not.
        std::function<QCoro::Task<std::optional<QString>>()> disconnect;
        // Disconnects whatever it leaves behind.
        std::function<void()> disconnectAnyway;
        // What "anyway" leaves behind, said when the user is asked.
        QString leftBehind;
        // Why the sign-in was not kept for the next run; nothing when it was.
        std::function<std::optional<QString>()> storeFailure;
    };

    // The two accounts of the environment.
    static Account spotify(AppEnvironment &environment);
    static Account microsoft(AppEnvironment &environment);

    explicit AccountConnectionRow(Account account, QWidget *parent = nullptr);

    // `blocked`: nothing is configured to connect with.
    void render(bool connected, bool blocked);

Q_SIGNALS:
    // A connection attempt ended, well or not.
    void attemptEnded();

private:
    QString partName(const QString &part) const;
    void connectAccount();
    void disconnectAccount();
    void askToDisconnectAnyway(const QString &why);

    const Account m_account;
    bool m_isConnecting = false;
    // The sign-in is done, and waits for the secret store.
    bool m_isKeeping = false;
    bool m_isDisconnecting = false;
    bool m_connected = false;
    bool m_blocked = false;
    std::optional<QString> m_error;
    QPushButton *m_connect;
    QPushButton *m_disconnect;
    QPushButton *m_cancel;
    std::stop_source m_stop;
    QProgressBar *m_progress;
    QLabel *m_keepingLabel;
    QLabel *m_errorLabel;
    QLabel *m_notKeptLabel;
};

} // namespace brevito
