// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Disconnecting an account that could not give the user's status back asks
// first, and says why.
#include "app/AccountConnectionRow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<std::optional<QString>> answer(std::optional<QString> failure) { co_return failure; }

struct RowFixture {
    std::optional<QString> failure;
    int disconnectedAnyway = 0;
    AccountConnectionRow row{AccountConnectionRow::Account{
        u"Microsoft 365"_s,
        u"microsoft"_s,
        [](std::stop_token) -> QCoro::Task<> { co_return; },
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
    QMessageBox *question() const { return row.findChild<QMessageBox *>(u"microsoftDisconnectAnywayQuestion"_s); }
    void clickDisconnect() { QTest::mouseClick(row.findChild<QPushButton *>(u"microsoftDisconnectButton"_s), Qt::LeftButton); }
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
        QTRY_VERIFY(f.question() && f.question()->isVisible());
        QCOMPARE(f.question()->text(), u"Your own status could not be given back: Microsoft Graph returned an error (500): boom."_s);
        QCOMPARE(f.question()->textFormat(), Qt::PlainText);
        QCOMPARE(f.disconnectedAnyway, 0);

        // Cancel leaves the account as it is.
        f.question()->button(QMessageBox::Cancel)->click();
        QTRY_VERIFY(!f.question());
        QCOMPARE(f.disconnectedAnyway, 0);

        f.clickDisconnect();
        QTRY_VERIFY(f.question() && f.question()->isVisible());
        f.question()->findChild<QAbstractButton *>(u"disconnectAnyway"_s)->click();
        QCOMPARE(f.disconnectedAnyway, 1);
    }

    void aGiveBackThatWorkedAsksNothing()
    {
        RowFixture f;
        f.clickDisconnect();
        QCoreApplication::processEvents();
        QVERIFY(!f.question());
        QCOMPARE(f.disconnectedAnyway, 0);
    }
};

QTEST_MAIN(AccountConnectionRowTest)
#include "tst_accountconnectionrow.moc"
