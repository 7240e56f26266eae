// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/DesktopUrlOpener.h"

#include "core/log/Log.h"

#include <QDBusMessage>
#include <QProcess>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Hands a link to the desktop and reports whether anything accepted it. A web link is first
// offered over D-Bus; a bus that is down, an error reply or no reply within the timeout makes
// open() fall through to xdg-open, where other schemes go directly.
bool DesktopUrlOpener::open(const QUrl &url) const
{
    const bool web = url.scheme() == u"https" || url.scheme() == u"http";
    if (web && openThroughPortal(url))
        return true;
    if (QProcess::startDetached(u"xdg-open"_s, {url.toString(QUrl::FullyEncoded)}))
        return true;
    Log::app().error(u"could not open a link: no desktop portal answered and xdg-open did not start"_s);
    return false;
}

bool DesktopUrlOpener::openThroughPortal(const QUrl &url) const
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage request =
        QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s, u"/org/freedesktop/portal/desktop"_s,
                                       u"org.freedesktop.portal.OpenURI"_s, u"OpenURI"_s);
    request << QString() << url.toString(QUrl::FullyEncoded) << QVariantMap();
    // Blocks the calling thread for up to 3000 ms. A normal reply means the request was taken, not
    // that a page has been shown.
    return m_bus.call(request, QDBus::Block, portalTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace brevito
