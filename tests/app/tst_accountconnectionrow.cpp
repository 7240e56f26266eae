// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Disconnecting an account that could not give the user's status back asks
// first, and says why; a sign-in waiting for the secret store says so, and
// can stop waiting.
#include "app/AccountConnectionRow.h"
#include "core/common/DesktopTexts.h"

#include <QAbstractButton>
#include <QCoro/QCoroFuture>
#include <QLabel>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives AccountConnectionRow through its buttons, with lambdas standing in for the account's
// work. RowFixture holds a row whose give-back result is set by its failure field, and it counts
// forced disconnects. The tests click, then wait for the question box or the labels, because the
// row's work runs in coroutines. The sign-in test builds a row of its own, whose sign-in stays
// pending until its stop token fires.
QCoro::Task<std::optional<QString>> answer(std::optional<QString> failure) { co_return failure; }

struct RowFixture {
    // Read when the give-back runs, so a test can set it after the fixture is built. Empty means
    // the give-back worked.
    std::optional<QString> failure;
    int disconnectedAnyway = 0;
    // The lambdas capture the fixture's address, so it must stay where it was built. The row comes
    // after the fields they use and is destroyed before them.
    AccountConnectionRow row{AccountConnectionRow::Account{
        u"Microsoft 365"_s,
        u"microsoft"_s,
        [](std::stop_token, std::function<void()>) -> QCoro::Task<> { co_return; },
        [this] { return answer(failure); },
        [this] { ++disconnectedAnyway; },
        u"Teams keeps showing the track as your status until you change it."_s,
        [] { return std::optional<QString>(); },
    }};

    RowFixture()
    {
        row.render(true, false);
        row.show();
    }
    // Null while no question exists, so the tests also use it to see that the box is gone.
    QMessageBox *question() const { return row.findChild<QMessageBox *>(u"microsoftDisconnectAnywayQuestion"_s); }
    void clickDisconnect()
    {
        QTest::mouseClick(row.findChild<QPushButton *>(u"microsoftDisconnectButton"_s), Qt::LeftButton);
    }
};

} // namespace

class AccountConnectionRowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFailedGiveBackAsksBeforeDisconnecting()
    {
        RowFixture f;
        f.failure = u"Microsoft Graph returned an error (500): boom."_s;
        f.clickDisconnect();
        // The null check comes first because the box is created only after the give-back has
        // answered.
        QTRY_VERIFY(f.question() && f.question()->isVisible());
        QCOMPARE(f.question()->text(),
                 u"Your own status could not be given back: Microsoft Graph returned an error (500): boom."_s);
        // Plain text keeps markup in an error message from being rendered.
        QCOMPARE(f.question()->textFormat(), Qt::PlainText);
        QCOMPARE(f.disconnectedAnyway, 0);

        // Cancel leaves the account as it is.
        f.question()->button(QMessageBox::Cancel)->click();
        // This waits for the box to be gone, so that the lookup after the second click finds the
        // new box and not the cancelled one.
        QTRY_VERIFY(!f.question());
        QCOMPARE(f.disconnectedAnyway, 0);

        f.clickDisconnect();
        QTRY_VERIFY(f.question() && f.question()->isVisible());
        f.question()->findChild<QAbstractButton *>(u"disconnectAnyway"_s)->click();
        QCOMPARE(f.disconnectedAnyway, 1);
    }

    void aSignInWaitingForTheSecretStoreSaysSoUntilCancelled()
    {
        // Declared before the row, so it is still there for the sign-in lambda that writes to it.
        bool stoppedWaiting = false;
        AccountConnectionRow row{AccountConnectionRow::Account{
            u"Spotify"_s,
            {},
            [&](std::stop_token stop, std::function<void()> keeping) -> QCoro::Task<> {
                // Reports that the sign-in has reached the stage of being kept, which is what
                // makes the row show its waiting label.
                keeping();
                auto prompt = std::make_shared<QPromise<void>>();
                prompt->start();
                // Cancelling finishes the promise and so resumes the co_await below. Nothing else
                // finishes it, so the sign-in would otherwise stay pending.
                const std::stop_callback stopped(stop, [prompt] { prompt->finish(); });
                co_await prompt->future();
                stoppedWaiting = true;
            },
            [] { return answer(std::nullopt); },
            [] {},
            {},
            [] { return std::optional<QString>(u"the wait for it was cancelled"_s); },
        }};
        row.render(false, false);
        row.show();
        auto *connect = row.findChild<QPushButton *>(u"connectButton"_s);
        auto *keeping = row.findChild<QLabel *>(u"keepingSignIn"_s);
        QVERIFY(!keeping->isVisibleTo(&row));
        QTest::mouseClick(connect, Qt::LeftButton);
        QTRY_VERIFY(keeping->isVisibleTo(&row));
        // The store's name is taken from the current desktop's texts, so the expected strings hold
        // whichever name is in use.
        const QString &store = DesktopTexts::current().secretStore;
        QCOMPARE(connect->text(), u"Waiting for "_s + store + u"\u2026"_s);
        QVERIFY(keeping->text().endsWith(u"Cancel keeps Spotify connected for this session only."_s));
        auto *cancel = row.findChild<QPushButton *>(u"cancelButton"_s);
        QCOMPARE(cancel->toolTip(), u"Stop waiting for "_s + store);

        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(stoppedWaiting);
        QTRY_VERIFY(!keeping->isVisibleTo(&row));
        // Once rendered again, the row shows the reason given by the account's last lambda, in
        // brackets within the label.
        row.render(true, false);
        const auto *notKept = row.findChild<QLabel *>(u"notKept"_s);
        QVERIFY(notKept->isVisibleTo(&row));
        QVERIFY(notKept->text().contains(u"(the wait for it was cancelled)"_s));
    }

    void aGiveBackThatWorkedAsksNothing()
    {
        RowFixture f;
        f.clickDisconnect();
        // Gives a question wrongly posted to the event loop the chance to appear before its
        // absence is checked.
        QCoreApplication::processEvents();
        QVERIFY(!f.question());
        QCOMPARE(f.disconnectedAnyway, 0);
    }
};

QTEST_MAIN(AccountConnectionRowTest)
#include "tst_accountconnectionrow.moc"
