// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

namespace brevito {

// The controls of the simulated Teams that react or can be changed by a fault.
enum class SimTeamsControl {
    profileButton,
    profileDialog,
    statusReadout,
    editStatusButton,
    deleteStatusButton,
    setStatusItem,
    composeBox,
    characterCounter,
    showWhenMessagedCheckbox,
    clearAfterPopup,
    clearAfterOption,
    doneButton,
};

} // namespace brevito
