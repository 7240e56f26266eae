// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/AppRegistrationsSection.h"

#include "app/WidgetParts.h"
#include "core/app/AppEnvironment.h"
#include "core/settings/AppSettings.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

using Configured = AppConfiguration::Configured;
using Registration = AppSettings::Registration;

// Builds a settings section with one text field for each app registration and a caption under it
// telling which value is in use. Entered text goes straight to the settings, while the caption is
// worked out once when the section is built and does not follow edits.
QString inUseText(const std::optional<Configured> &inUse, const QString &variable)
{
    if (!inUse)
        return u"None is in use."_s;
    return u"In use: %1, %2."_s.arg(inUse->value, AppConfiguration::originText(inUse->origin, variable));
}

} // namespace

// The tab's layout is the QObject parent, so the section and its connections last as long as that
// layout.
AppRegistrationsSection::AppRegistrationsSection(AppEnvironment &environment, QLayout *tab) : QObject(tab)
{
    AppSettings &settings = environment.settings();
    QFormLayout *form = WidgetParts::section(tab, u"App registrations"_s);
    // This helper captures by reference because it runs only inside the constructor. The handler
    // it connects outlives the constructor, so that one copies the registration and the field
    // pointer.
    const auto field = [&](const QString &label, const QString &name, Registration registration,
                           const std::optional<Configured> &inUse, const QString &variable) {
        auto *edit = new QLineEdit(settings.enteredRegistration(registration));
        edit->setObjectName(name);
        edit->setAccessibleName(label);
        edit->setClearButtonEnabled(true);
        // editingFinished comes on Return or when the field loses focus, so half-typed values are
        // not saved at each keystroke.
        connect(edit, &QLineEdit::editingFinished, this,
                [&settings, registration, edit] { settings.setEnteredRegistration(registration, edit->text()); });
        form->addRow(label, edit);
        // The caption's object name derives from the field's, as in "spotifyClientIDFieldInUse".
        form->addRow(WidgetParts::caption(inUseText(inUse, variable), name + u"InUse"_s));
    };
    field(u"Spotify client ID"_s, u"spotifyClientIDField"_s, Registration::spotifyClientID,
          environment.spotifyClientIDInUse(), u"SPOTIFY_CLIENT_ID"_s);
    field(u"Microsoft client ID"_s, u"microsoftClientIDField"_s, Registration::microsoftClientID,
          environment.microsoftClientIDInUse(), u"BREVITO_MICROSOFT_CLIENT_ID"_s);
    field(u"Microsoft tenant"_s, u"microsoftTenantField"_s, Registration::microsoftTenant,
          environment.microsoftTenantInUse(), u"BREVITO_MICROSOFT_TENANT"_s);
    form->addRow(WidgetParts::caption(u"A value set in the environment or built in wins over one entered here. "
                                      u"What you enter is saved at once and used from the next start of Brevito."_s));
}

} // namespace brevito
