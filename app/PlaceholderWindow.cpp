/*
 * Builds a small top-level window with a title, a wrapped explanation and a button that closes it.
 * Closing hides the window without deleting it here, so the same object can be shown and brought
 * to the front again.
 */
#include "app/PlaceholderWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

PlaceholderWindow::PlaceholderWindow(const QString &title, const QString &explanation, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(explanation);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *close = new QPushButton(u"Close"_s);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(420, 160);
}

void PlaceholderWindow::showAndRaise()
{
    show();
    raise();
    activateWindow();
}

} // namespace brevito
