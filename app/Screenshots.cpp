// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/Screenshots.h"

#include "app/BrevitoApplication.h"
#include "app/MenuBarWindow.h"
#include "app/OnboardingView.h"
#include "app/OnboardingWindowController.h"
#include "app/SettingsWindow.h"
#include "app/SimulatedTeamsWindow.h"

#include <QCoreApplication>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Pending events are processed between sizing and grabbing, so that queued layout work is done
// before the picture is taken.
void saveAs(QWidget &widget, const QDir &folder, const QString &name)
{
    widget.adjustSize();
    QCoreApplication::processEvents();
    widget.grab().save(folder.filePath(name + u".png"_s));
}

} // namespace

// The folder and suffix are taken by value because the coroutine suspends and must own them until
// it resumes. The application and the window are references and have to live until the task
// completes.
QCoro::Task<> saveScreenshots(BrevitoApplication &application, SimulatedTeamsWindow &teamsWindow, QDir folder,
                              QString suffix)
{
    const auto save = [&](QWidget &widget, const QString &name) { saveAs(widget, folder, name + suffix); };
    // Creates the folder itself, with any missing parents; QWidget images cannot be saved into a
    // folder that does not exist.
    folder.mkpath(u"."_s);
    teamsWindow.refresh();
    save(teamsWindow, u"demo-simulated-teams"_s);
    application.window().refresh();
    application.window().show();
    save(application.window(), u"demo-menu-bar"_s);

    // Must come before the view is used: the controller's view() is null until its first show.
    application.showSetup();
    OnboardingWindowController &setup = application.onboarding();
    setup.view()->model().refresh();
    setup.view()->render();
    save(*setup.window(), u"setup-before-checks"_s);
    // The picture before the checks is already saved when the check starts. Awaiting it, then
    // rendering, puts the outcome into the second picture.
    auto checked = setup.view()->model().checkSource();
    co_await checked;
    setup.view()->render();
    save(*setup.window(), u"setup-after-checks"_s);
    setup.window()->close();

    application.showSettings();
    SettingsWindow &settings = application.settingsWindow();
    // In the order in which SettingsWindow adds its tabs, as the loop pairs them by index. A tab
    // added or moved there needs the same change here.
    const QStringList names{u"settings-general"_s, u"settings-status"_s, u"settings-permissions"_s,
                            u"settings-diagnostics"_s};
    for (int tab = 0; tab < settings.count(); ++tab) {
        settings.setCurrentIndex(tab);
        save(settings, names.value(tab));
    }
}

} // namespace brevito
