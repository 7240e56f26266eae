// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// A password prompt of another program, as a keyring shows one: a window with
// one line of input that takes the focus when it opens and prints what was
// typed when Return is pressed.
#include <QApplication>
#include <QLineEdit>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLineEdit prompt;
    prompt.setWindowTitle(QStringLiteral("Unlock Keyring"));
    prompt.setEchoMode(QLineEdit::Password);
    prompt.resize(320, 40);
    QObject::connect(&prompt, &QLineEdit::returnPressed, [&] {
        QTextStream(stdout) << "typed: " << prompt.text() << Qt::endl;
        application.quit();
    });
    prompt.show();
    prompt.activateWindow();
    return QApplication::exec();
}
