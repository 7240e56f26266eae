#pragma once

#include <QWidget>

namespace brevito {

// Stands in for the setup and settings windows until they are built: it opens,
// says what it will hold, and closes.
class PlaceholderWindow : public QWidget {
    Q_OBJECT

public:
    PlaceholderWindow(const QString &title, const QString &explanation, QWidget *parent = nullptr);
    void showAndRaise();
};

} // namespace brevito
