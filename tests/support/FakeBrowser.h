// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

namespace brevito {

class SimDesktop;

// The default browser of the simulated desktop: it follows an opened URL to
// the server, and a redirect it is given to wherever it points, over real
// sockets, like a signed-in browser session.
class FakeBrowser : public QObject {
    Q_OBJECT

public:
    explicit FakeBrowser(SimDesktop &desktop, QObject *parent = nullptr);
    ~FakeBrowser() override;

    // The last page the browser ended on, and its status.
    QByteArray lastPage() const { return m_lastPage; }
    int lastStatus() const { return m_lastStatus; }
    int pagesLoaded() const { return m_pagesLoaded; }
    // The user closes the tab instead of signing in.
    void setIgnoresURLs(bool ignores) { m_ignores = ignores; }

private:
    void load(const QUrl &url, int redirectsLeft);

    SimDesktop &m_desktop;
    QNetworkAccessManager m_network;
    QByteArray m_lastPage;
    int m_lastStatus = 0;
    int m_pagesLoaded = 0;
    bool m_ignores = false;
};

} // namespace brevito
