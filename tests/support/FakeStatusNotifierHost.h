// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <mutex>

namespace brevito {

// The watcher object as KDE's protocol publishes it: items and hosts register
// with it, and it says a host is there.
class StatusNotifierWatcherObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    QStringList registeredItems() const;
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message);
    void RegisterStatusNotifierHost(const QString &service) { Q_UNUSED(service); }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable std::mutex m_lock;
    QStringList m_items;
};

// A StatusNotifierItem watcher and host on a bus, as a panel runs them
// (swaybar, Plasma, GNOME's AppIndicator extension): serving from a thread of
// its own, it lists the items that registered, reads an item's menu as a host
// does (com.canonical.dbusmenu), and clicks it.
class FakeStatusNotifierHost {
public:
    explicit FakeStatusNotifierHost(const QString &busAddress);
    ~FakeStatusNotifierHost();

    bool isOnBus() const { return m_onBus; }
    // "service/path" of each registered item, as the watcher lists them.
    QStringList items() const;
    // The labels of an item's menu, top level, separators left out.
    QStringList menuLabels(const QString &item) const;
    // A left click on the item at a point of the screen.
    bool activate(const QString &item, int x, int y) const;
    // A click on the menu entry with this label.
    bool clickMenuEntry(const QString &item, const QString &label) const;

private:
    struct Address {
        QString service;
        QString path;
    };
    static Address split(const QString &item);
    QString menuPath(const Address &item) const;

    QThread m_thread;
    StatusNotifierWatcherObject *m_watcher;
    QString m_connectionName;
    bool m_onBus = false;
};

} // namespace brevito
