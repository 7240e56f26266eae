// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Links open through the desktop portal on a bus of the test's own, else
// through an xdg-open of the test's own on PATH.
#include "platform/linux/DesktopUrlOpener.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// The portal's OpenURI, remembering what it was asked to open.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")

public:
    QStringList opened;

public Q_SLOTS:
    Q_SCRIPTABLE QDBusObjectPath OpenURI(const QString &, const QString &uri, const QVariantMap &)
    {
        opened << uri;
        return QDBusObjectPath(u"/org/freedesktop/portal/desktop/request/1"_s);
    }
};

// PATH is this folder only, with an xdg-open that notes its argument, or none.
struct FakeXdgOpen {
    QTemporaryDir folder;
    QByteArray savedPath = qgetenv("PATH");

    explicit FakeXdgOpen(bool present)
    {
        if (present) {
            QFile script(folder.filePath(u"xdg-open"_s));
            script.open(QIODevice::WriteOnly);
            script.write(
                "#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/opened\"\n"); // builtins only: PATH has nothing else
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", folder.path().toUtf8());
    }
    ~FakeXdgOpen() { qputenv("PATH", savedPath); }

    QString opened() const
    {
        QFile file(folder.filePath(u"opened"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

class DesktopUrlOpenerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void webLinksGoToThePortalFirst()
    {
        PrivateSessionBus bus;
        QVERIFY(bus.isUp());
        QDBusConnection portalSide = bus.connect(u"portal"_s);
        FakePortal portal;
        QVERIFY(portalSide.registerObject(u"/org/freedesktop/portal/desktop"_s, &portal,
                                          QDBusConnection::ExportScriptableSlots));
        QVERIFY(portalSide.registerService(u"org.freedesktop.portal.Desktop"_s));
        FakeXdgOpen xdgOpen(true);
        const DesktopUrlOpener opener(bus.connect(u"app"_s));

        // The portal answers on this thread's event loop while the call blocks, so it runs from another.
        const QUrl page(u"https://login.example/authorize?state=a%20b"_s);
        bool opened = false;
        QThread *caller = QThread::create([&] { opened = opener.open(page); });
        caller->start();
        QVERIFY(QTest::qWaitFor([&] { return caller->isFinished(); }, 10000));
        delete caller;
        QVERIFY(opened);
        QCOMPARE(portal.opened, QStringList{page.toString(QUrl::FullyEncoded)});
        QCOMPARE(xdgOpen.opened(), QString());
    }

    void withoutAPortalXdgOpenTakesIt_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("web link") << QUrl(u"https://login.example/authorize"_s);
        QTest::newRow("folder") << QUrl::fromLocalFile(u"/tmp/autostart"_s);
    }

    void withoutAPortalXdgOpenTakesIt()
    {
        QFETCH(QUrl, url);
        PrivateSessionBus bus;
        FakeXdgOpen xdgOpen(true);
        const DesktopUrlOpener opener(bus.connect(u"app"_s));
        QVERIFY(opener.open(url));
        QVERIFY(QTest::qWaitFor([&] { return xdgOpen.opened() == url.toString(QUrl::FullyEncoded); }, 10000));
    }

    void nothingToOpenWithIsAFailure()
    {
        LogCapture log;
        PrivateSessionBus bus;
        FakeXdgOpen none(false);
        const DesktopUrlOpener opener(bus.connect(u"app"_s));
        QVERIFY(!opener.open(QUrl(u"https://login.example/authorize"_s)));
        QCOMPARE(log.texts(u"app"_s),
                 QStringList{u"could not open a link: no desktop portal answered and xdg-open did not start"_s});
    }
};

QTEST_GUILESS_MAIN(DesktopUrlOpenerTest)
#include "tst_desktopurlopener.moc"
