// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/AccountConnectionRow.h"

#include "app/WidgetParts.h"
#include "core/app/AccountConnection.h"
#include "core/app/AppEnvironment.h"
#include "core/common/DesktopTexts.h"
#include "core/common/Error.h"
#include "core/graph/MicrosoftAuth.h"
#include "core/spotify/SpotifyAuth.h"

#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// "the Secret Service" at the start of a sentence.
QString capitalised(const QString &text) { return text.isEmpty() ? text : text.front().toUpper() + text.mid(1); }

// Leaving the source behind leaves nothing in Teams: the next tick gives the status back.
QCoro::Task<std::optional<QString>> disconnectSpotify(AppEnvironment &environment)
{
    // Nothing here waits, so the task is finished when it returns. The empty result means nothing
    // was left behind, so disconnectAccount never goes on to ask about Spotify.
    environment.spotifyAccount().signOut();
    co_return std::nullopt;
}

} // namespace

AccountConnectionRow::Account AccountConnectionRow::spotify(AppEnvironment &environment)
{
    // The values follow the order of Account's members. The empty prefix keeps plain object names
    // such as "connectButton", and leftBehind is empty because disconnectSpotify never returns a
    // reason. The lambdas hold the environment by reference, so it must outlive the row.
    return {u"Spotify"_s,
            {},
            [&environment](std::stop_token stop, std::function<void()> keeping) {
                return environment.spotifyAccount().signIn(stop, std::move(keeping));
            },
            [&environment] { return disconnectSpotify(environment); },
            [&environment] { environment.spotifyAccount().signOut(); },
            {},
            [&environment] { return environment.spotifyAccount().storeFailure(); }};
}

AccountConnectionRow::Account AccountConnectionRow::microsoft(AppEnvironment &environment)
{
    // Here disconnecting can return a reason, so leftBehind has text for the question that
    // askToDisconnectAnyway puts. The prefix turns "connectButton" into "microsoftConnectButton",
    // which keeps the two rows' object names apart.
    return {u"Microsoft 365"_s,
            u"microsoft"_s,
            [&environment](std::stop_token stop, std::function<void()> keeping) {
                return environment.microsoftAccount().signIn(stop, std::move(keeping));
            },
            [&environment] { return environment.disconnectMicrosoft(); },
            [&environment] { environment.microsoftAccount().signOut(); },
            u"Teams keeps showing the track as your status until you change it."_s,
            [&environment] { return environment.microsoftAccount().storeFailure(); }};
}

// Every widget is made once here and afterwards only shown, hidden or relabelled by render. They
// are created without a parent, and the layouts hand them to this row, which then owns them.
// m_account is filled before the body runs, so partName can be used throughout.
AccountConnectionRow::AccountConnectionRow(Account account, QWidget *parent)
    : QWidget(parent), m_account(std::move(account))
{
    setObjectName(partName(u"connectionRow"_s));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const QString disconnectText = u"Disconnect "_s + m_account.name;
    m_disconnect = WidgetParts::smallButton(disconnectText, disconnectText, partName(u"disconnectButton"_s));
    QObject::connect(m_disconnect, &QPushButton::clicked, this, &AccountConnectionRow::disconnectAccount);
    // The label stays empty because render writes it, as it changes while an attempt runs.
    m_connect = WidgetParts::smallButton({}, {}, partName(u"connectButton"_s));
    QObject::connect(m_connect, &QPushButton::clicked, this, &AccountConnectionRow::connectAccount);
    m_cancel = WidgetParts::smallButton(u"Cancel"_s, u"Cancel the "_s + m_account.name + u" sign-in"_s,
                                        partName(u"cancelButton"_s));
    // m_stop is read at the click, not captured, so Cancel reaches the source of the current
    // attempt even though connectAccount replaces it each time.
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { m_stop.request_stop(); });
    m_progress = new QProgressBar;
    m_progress->setObjectName(partName(u"connectProgress"_s));
    // An empty range makes Qt draw a busy indicator, since the length of the wait is unknown.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(60);
    buttons->addWidget(m_disconnect);
    buttons->addWidget(m_connect);
    buttons->addWidget(m_progress);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_keepingLabel = WidgetParts::caption({}, partName(u"keepingSignIn"_s));
    layout->addWidget(m_keepingLabel);
    m_errorLabel = WidgetParts::plainLabel();
    m_errorLabel->setObjectName(partName(u"connectionError"_s));
    m_errorLabel->setWordWrap(true);
    WidgetParts::setTextColour(m_errorLabel, WidgetParts::errorText(m_errorLabel->palette()));
    layout->addWidget(m_errorLabel);
    m_notKeptLabel = WidgetParts::caption({}, partName(u"notKept"_s));
    layout->addWidget(m_notKeptLabel);
    // The widgets start in the disconnected state; the owner calls render again with the real one.
    render(false, false);
}

QString AccountConnectionRow::partName(const QString &part) const
{
    if (m_account.objectPrefix.isEmpty())
        return part;
    return m_account.objectPrefix + capitalised(part);
}

// All visibility, labels and enabling are derived here from the two arguments and the row's own
// flags. Change a flag first and then call this, or the widgets keep showing the old state.
void AccountConnectionRow::render(bool connected, bool blocked)
{
    // Both values are kept so that the row can redraw itself during an attempt without knowing
    // more than its owner last said.
    m_connected = connected;
    m_blocked = blocked;
    const QString &name = m_account.name;
    m_disconnect->setVisible(connected);
    m_disconnect->setEnabled(!m_isDisconnecting);
    m_connect->setVisible(!connected);
    const QString &store = DesktopTexts::current().secretStore;
    // The wait has two stages: first for the account's browser sign-in, then, once m_isKeeping is
    // set, for the secret store. The button, the tooltip and the caption switch together.
    const QString awaited = m_isKeeping ? store : name;
    m_connect->setText(m_isConnecting ? u"Waiting for "_s + awaited + u"\u2026"_s : u"Connect "_s + name + u"\u2026"_s);
    m_connect->setAccessibleName(m_isConnecting ? u"Waiting for "_s + awaited : u"Connect "_s + name);
    m_cancel->setToolTip(m_isKeeping ? u"Stop waiting for %1"_s.arg(store) : u"Cancel the %1 sign-in"_s.arg(name));
    m_keepingLabel->setVisible(m_isConnecting && m_isKeeping);
    m_keepingLabel->setText(m_isKeeping ? u"%1 may be asking for its password in a window of its own. Cancel keeps %2 "
                                          u"connected for this session only."_s.arg(capitalised(store), name)
                                        : QString());
    m_connect->setEnabled(!m_isConnecting && !blocked);
    // If the owner reports a connection while the attempt still runs, the spinner and Cancel
    // disappear with the connect button.
    m_progress->setVisible(m_isConnecting && !connected);
    m_cancel->setVisible(m_isConnecting && !connected);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    // The function is tested before it is called, because calling an empty std::function throws.
    // It is asked on each render, and only while connected.
    const auto notKept = connected && m_account.storeFailure ? m_account.storeFailure() : std::nullopt;
    m_notKeptLabel->setVisible(notKept.has_value());
    m_notKeptLabel->setText(notKept ? u"Connected for this session only: %1 could not keep the sign-in (%2). Connect "
                                      u"again after a restart."_s.arg(DesktopTexts::current().secretStore, *notKept)
                                    : QString());
}

void AccountConnectionRow::connectAccount()
{
    m_isConnecting = true;
    m_error.reset();
    // A stop source cannot be rearmed once stopped. Without a new one, every attempt after a
    // Cancel would begin already cancelled.
    m_stop = std::stop_source();
    render(m_connected, m_blocked);
    // The coroutine takes its inputs as parameters, which are copied into its frame. Captures
    // would live in the temporary lambda, which is gone after this statement while the coroutine
    // may still be suspended.
    [](QPointer<AccountConnectionRow> self, Account::Connect connect, std::stop_token stop) -> QCoro::Task<> {
        std::optional<QString> failure;
        const auto keeping = [self] {
            if (!self)
                return;
            self->m_isKeeping = true;
            self->render(self->m_connected, self->m_blocked);
        };
        try {
            auto connected = connect(stop, keeping);
            co_await connected;
        } catch (const std::exception &error) {
            // The user's own Cancel needs no explanation.
            if (!stop.stop_requested())
                failure = describe(error);
        }
        // The row may have been destroyed during the wait, so no member is touched before this
        // check.
        if (!self)
            co_return;
        // After success or the user's Cancel this is empty, which also hides the error label.
        self->m_error = failure;
        self->m_isConnecting = false;
        self->m_isKeeping = false;
        // The row does not declare itself connected: it redraws with the stored values, and
        // attemptEnded tells listeners to look at the account again.
        self->render(self->m_connected, self->m_blocked);
        Q_EMIT self->attemptEnded();
    }(this, m_account.connect, m_stop.get_token());
}

// The flag disables the button until the task ends, so a second click cannot start another
// disconnect. The coroutine is built like the one in connectAccount, with copied parameters and a
// guarded pointer.
void AccountConnectionRow::disconnectAccount()
{
    m_isDisconnecting = true;
    m_error.reset();
    render(m_connected, m_blocked);
    [](QPointer<AccountConnectionRow> self,
       std::function<QCoro::Task<std::optional<QString>>()> disconnect) -> QCoro::Task<> {
        auto disconnecting = disconnect();
        const auto failure = co_await disconnecting;
        if (!self)
            co_return;
        self->m_isDisconnecting = false;
        // The button is enabled again before the question opens, since a returned reason means the
        // account is still connected.
        self->render(self->m_connected, self->m_blocked);
        if (failure)
            self->askToDisconnectAnyway(*failure);
    }(this, m_account.disconnect);
}

void AccountConnectionRow::askToDisconnectAnyway(const QString &why)
{
    auto *question =
        new QMessageBox(QMessageBox::Warning, u"Disconnect "_s + m_account.name + u"?"_s,
                        u"Your own status could not be given back: %1"_s.arg(why), QMessageBox::NoButton, this);
    question->setObjectName(partName(u"disconnectAnywayQuestion"_s));
    // The reason comes from elsewhere, so it is shown literally and not read as rich text.
    question->setTextFormat(Qt::PlainText);
    question->setInformativeText(m_account.leftBehind);
    question->addButton(u"Disconnect Anyway"_s, QMessageBox::DestructiveRole)->setObjectName(u"disconnectAnyway"_s);
    question->addButton(QMessageBox::Cancel);
    // open returns at once and nobody keeps the pointer, so the box has to delete itself when
    // closed.
    question->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(question, &QMessageBox::buttonClicked, this, [this, question](QAbstractButton *button) {
        // Only the "anyway" button has the destructive role; Cancel does nothing and leaves the
        // account connected.
        if (question->buttonRole(button) == QMessageBox::DestructiveRole)
            m_account.disconnectAnyway();
    });
    question->open();
}

} // namespace brevito
