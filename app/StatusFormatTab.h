// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace brevito {

class AppSettings;

// The status template with its placeholders, profanity masking, and a live preview.
class StatusFormatTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int characterLimit = 280;

    explicit StatusFormatTab(AppSettings &settings, QWidget *parent = nullptr);
    void render();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppSettings &m_settings;
    bool m_rendering = false;
    QPlainTextEdit *m_template = nullptr;
    QCheckBox *m_mask = nullptr;
    QLabel *m_example = nullptr;
    QWidget *m_explicitWarning = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_planeNotice = nullptr;
};

} // namespace brevito
