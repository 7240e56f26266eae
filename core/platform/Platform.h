// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

namespace brevito {

class AccessibilityApi;
class AutomationConsent;
class Clock;
class DefaultsDomain;
class KeyEventPoster;
class LogBackend;
class LoginItemRegistry;
class ProcessTable;
class ScriptHost;
class SecureItemStore;
class TextPaster;
class Workspace;

// One adapter of each port, built once by main (or a test) and handed down.
struct Platform {
    Clock &clock;
    DefaultsDomain &defaults;
    LogBackend &log;
    AccessibilityApi &accessibility;
    KeyEventPoster &keys;
    Workspace &workspace;
    ProcessTable &processes;
    ScriptHost &scripts;
    AutomationConsent &consent;
    SecureItemStore &secureItems;
    LoginItemRegistry &loginItems;
    // Where the Teams window takes no keys in the background (a browser), text reaches it as a paste.
    TextPaster *paster = nullptr;
};

} // namespace brevito
