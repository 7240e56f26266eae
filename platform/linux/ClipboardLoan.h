// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

class QMimeData;

namespace brevito {

// The desktop's clipboard lent out to hold one text: what it held, in every
// format, is put back when the loan ends. Works from any thread; the
// clipboard itself is handled on the application's main thread, whose event
// loop must run meanwhile to hand the text to whoever pastes it.
class ClipboardLoan {
public:
    explicit ClipboardLoan(const QString &text);
    ~ClipboardLoan();
    ClipboardLoan(const ClipboardLoan &) = delete;
    ClipboardLoan &operator=(const ClipboardLoan &) = delete;

    // False without a clipboard (no graphical application).
    bool isLent() const { return m_lent; }

private:
    std::unique_ptr<QMimeData> m_saved;
    bool m_lent = false;
};

} // namespace brevito
