// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/FakeBrowser.h"

#include "platform/sim/SimDesktop.h"

#include <QNetworkReply>
#include <QPointer>

namespace brevito {

// Turns each URL the simulated desktop opens into a GET and follows redirects itself, one request
// per hop, each overwriting the status and page of the one before. The handler only queues the
// load, so the caller returns before anything is fetched, and the ignore switch is read when the
// load is due. The destructor takes the handler away again, so the desktop must outlive this
// object.
FakeBrowser::FakeBrowser(SimDesktop &desktop, QObject *parent) : QObject(parent), m_desktop(desktop)
{
    m_desktop.setURLHandler([self = QPointer(this)](const QUrl &url) {
        // Opened on the caller's thread; loaded on the browser's own.
        QMetaObject::invokeMethod(
            self,
            [self, url] {
                if (self && !self->m_ignores)
                    self->load(url, 5);
            },
            Qt::QueuedConnection);
    });
}

FakeBrowser::~FakeBrowser() { m_desktop.setURLHandler({}); }

void FakeBrowser::load(const QUrl &url, int redirectsLeft)
{
    QNetworkRequest request(url);
    // With automatic redirects a whole chain would finish as one reply and count as one page.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, redirectsLeft] {
        reply->deleteLater();
        m_lastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_lastPage = reply->readAll();
        ++m_pagesLoaded;
        const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
        // A relative Location is resolved against the page that sent it. At zero redirects left
        // the 3xx answer itself stays as the last page.
        if (m_lastStatus / 100 == 3 && location.isValid() && redirectsLeft > 0)
            load(reply->url().resolved(location), redirectsLeft - 1);
    });
}

} // namespace brevito
