// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/SettingsWindow.h"

#include "app/DiagnosticsTab.h"
#include "app/GeneralSettingsTab.h"
#include "app/PermissionsTab.h"
#include "app/StateIcons.h"
#include "app/StatusFormatTab.h"
#include "app/WidgetParts.h"
#include "core/app/AppEnvironment.h"

#include <QScrollArea>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Tabs taller than the window scroll.
QScrollArea *scrolling(QWidget *tab)
{
    // The scroll area takes ownership of the tab. Being resizable, it stretches the tab to its own
    // width, and scrolling starts once the tab's minimum height no longer fits. It takes no focus
    // itself, so keyboard focus goes to the controls inside.
    auto *area = new QScrollArea;
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(tab);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace

SettingsWindow::SettingsWindow(AppEnvironment &environment, std::optional<MediaPlayerPreference> players,
                               QWidget *parent)
    : QTabWidget(parent)
{
    setWindowTitle(u"Brevito Settings"_s);
    // Keeps this a window of its own even when a parent is given; a QTabWidget with a parent would
    // otherwise be embedded in it.
    setWindowFlag(Qt::Window);
    setFixedSize(fixedWidth, fixedHeight);
    // Taken from the palette once, so the tab icons keep this colour for the life of the window.
    const QColor symbolColour = WidgetParts::secondaryText(palette());
    // The order of these calls sets the tab indexes, which saveScreenshots relies on when it names
    // its pictures.
    addTab(scrolling(new GeneralSettingsTab(environment, std::move(players))),
           StateIcons::symbol(StateIcons::Symbol::sliders, symbolColour), u"General"_s);
    addTab(scrolling(new StatusFormatTab(environment.settings())),
           StateIcons::symbol(StateIcons::Symbol::textBubble, symbolColour), u"Status"_s);
    addTab(scrolling(new PermissionsTab(environment)), StateIcons::symbol(StateIcons::Symbol::lock, symbolColour),
           u"Permissions"_s);
    addTab(scrolling(new DiagnosticsTab(environment)), StateIcons::symbol(StateIcons::Symbol::pulse, symbolColour),
           u"Diagnostics"_s);
}

void SettingsWindow::present()
{
    show();
    raise();
    activateWindow();
}

} // namespace brevito
