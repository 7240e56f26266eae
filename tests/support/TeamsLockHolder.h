// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/teams/TeamsUI.h"

#include <atomic>
#include <thread>

namespace brevito {

// Holds the Teams lock on another thread for as long as it lives, as a
// status write in progress would.
class TeamsLockHolder {
public:
    TeamsLockHolder()
        : m_thread([this] {
              TeamsUI::exclusive([this] {
                  m_held = true;
                  while (!m_release)
                      std::this_thread::yield();
              });
          })
    {
        while (!m_held)
            std::this_thread::yield();
    }

    ~TeamsLockHolder()
    {
        m_release = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_held = false;
    std::atomic<bool> m_release = false;
    std::thread m_thread;
};

} // namespace brevito
