// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/ClipboardLoan.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

namespace brevito {

namespace {

template <typename Body> void onMainThread(Body body)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (QThread::currentThread() == application->thread())
        body();
    else
        QMetaObject::invokeMethod(application, body, Qt::BlockingQueuedConnection);
}

} // namespace

ClipboardLoan::ClipboardLoan(const QString &text)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    onMainThread([&] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (const QMimeData *held = clipboard->mimeData(QClipboard::Clipboard)) {
            m_saved = std::make_unique<QMimeData>();
            for (const QString &format : held->formats())
                m_saved->setData(format, held->data(format));
        }
        clipboard->setText(text, QClipboard::Clipboard);
        m_lent = true;
    });
}

ClipboardLoan::~ClipboardLoan()
{
    if (!m_lent)
        return;
    onMainThread([&] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (m_saved && !m_saved->formats().isEmpty())
            clipboard->setMimeData(m_saved.release(), QClipboard::Clipboard);
        else
            clipboard->clear(QClipboard::Clipboard);
    });
}

} // namespace brevito
