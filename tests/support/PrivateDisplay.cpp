// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/PrivateDisplay.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

PrivateDisplay::PrivateDisplay()
{
    // Xvfb writes the display number it took to the descriptor given, once it listens.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(u"Xvfb"_s,
                   {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x800x24"_s, u"-nolisten"_s, u"tcp"_s});
    if (!m_server.waitForStarted(5000))
        return;
    while (!m_server.canReadLine() && m_server.waitForReadyRead(15000)) { }
    const QString number = QString::fromUtf8(m_server.readLine()).trimmed();
    if (!number.isEmpty())
        m_name = u":"_s + number;
}

void PrivateDisplay::becomeTheProcessDisplay() const
{
    if (!isUp())
        qFatal("no private X display (Xvfb)");
    qputenv("DISPLAY", m_name.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

PrivateDisplay::~PrivateDisplay()
{
    m_server.terminate();
    if (!m_server.waitForFinished(5000))
        m_server.kill();
}

} // namespace brevito
