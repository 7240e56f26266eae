// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brevito::ProfanityFilter {

// Masks listed words that stand as whole words: first and last character
// kept, asterisks in between ("F*****g").
QString mask(const QString &text);
bool containsProfanity(const QString &text);

} // namespace brevito::ProfanityFilter
