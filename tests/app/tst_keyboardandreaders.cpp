// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Every window can be used from the keyboard and heard through a screen
// reader: each control that takes focus says what it is.
#include "app/BrevitoApplication.h"
#include "app/MenuBarWindow.h"
#include "app/OnboardingWindowController.h"
#include "app/SettingsWindow.h"
#include "core/app/AppEnvironment.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/LogCapture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// The focusable controls shown in the window that a screen reader cannot name.
QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // A tab bar is named by its tabs.
        if (!widget->isVisibleTo(window) || !(widget->focusPolicy() & Qt::TabFocus) || qobject_cast<QTabBar *>(widget))
            continue;
        if (qobject_cast<QScrollArea *>(widget)) {
            unnamed << u"a scroll area is a Tab stop"_s;
            continue;
        }
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible) {
            unnamed << widget->objectName() + u": no accessible interface"_s;
            continue;
        }
        // Named by its own name, or by the label it is the buddy of (a relation on Linux).
        QStringList names{widget->accessibleName().trimmed()};
        for (const auto &[label, relation] : accessible->relations(QAccessible::Label))
            names << label->text(QAccessible::Name).trimmed();
        if (qobject_cast<QAbstractButton *>(widget))
            names << accessible->text(QAccessible::Name).trimmed();
        names.removeAll(QString());
        // A value or a group's title does not say what the control is.
        const QString value = accessible->text(QAccessible::Value).trimmed();
        const auto *group = qobject_cast<QGroupBox *>(widget->parentWidget());
        names.removeAll(value);
        if (group)
            names.removeAll(group->title());
        if (names.isEmpty())
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + u" "_s + widget->objectName();
    }
    return unnamed;
}

} // namespace

class KeyboardAndReadersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyControlSaysWhatItIs()
    {
        LogCapture log;
        SimPlatform sim;
        BrevitoApplication application(sim.platform());
        application.launch();
        QVERIFY(CoordinatorFixture::runUntil(
            [&] { return application.onboarding().window() && application.onboarding().window()->isVisible(); }));
        application.showSettings();

        QStringList unnamed =
            unnamedControls(application.onboarding().window()) + unnamedControls(&application.window());
        SettingsWindow &settings = application.settingsWindow();
        for (int tab = 0; tab < settings.count(); ++tab) {
            settings.setCurrentIndex(tab);
            unnamed += unnamedControls(&settings);
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u"\n"_s)));
        QVERIFY(CoordinatorFixture::runUntil([&] { return !application.environment().coordinator().isBusy(); }));
    }

    void setupStepsAreNamedGroups()
    {
        // Each step is one group that says its number, its title and whether it is done; its badge,
        // which says the same, is nothing a screen reader stops at.
        LogCapture log;
        SimPlatform sim;
        BrevitoApplication application(sim.platform());
        application.launch();
        QVERIFY(CoordinatorFixture::runUntil(
            [&] { return application.onboarding().window() && application.onboarding().window()->isVisible(); }));
        QStringList steps;
        QStringList badges;
        const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            const QString name = node->text(QAccessible::Name).trimmed();
            if (node->role() == QAccessible::Grouping && name.startsWith(u"Step "_s))
                steps << name;
            static const QRegularExpression badge(u"^(\\d|\u2713)$"_s);
            if (node->role() == QAccessible::StaticText && badge.match(name).hasMatch())
                badges << name;
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(application.onboarding().window()));
        QVERIFY2(steps.size() >= 2, qPrintable(steps.join(u"; "_s)));
        QVERIFY(steps.first().startsWith(u"Step 1, "_s));
        QVERIFY(steps.first().endsWith(u", complete"_s) || steps.first().endsWith(u", not complete"_s));
        QVERIFY2(badges.isEmpty(), qPrintable(badges.join(u"; "_s)));
        QVERIFY(CoordinatorFixture::runUntil([&] { return !application.environment().coordinator().isBusy(); }));
    }
};

QTEST_MAIN(KeyboardAndReadersTest)
#include "tst_keyboardandreaders.moc"
