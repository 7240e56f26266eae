// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <functional>

namespace brevito {

enum class InitialValue { deliver, skip };

// Subscribes `callback` to a property's change signal, delivering the current
// value first unless asked to skip it. The connection lives as long as both
// `source` and `context`.
template <typename Source, typename Getter, typename Signal, typename Callback>
QMetaObject::Connection observe(Source *source, Getter getter, Signal signal, const QObject *context, Callback callback,
                                InitialValue initial = InitialValue::deliver)
{
    if (initial == InitialValue::deliver)
        callback(std::invoke(getter, source));
    return QObject::connect(source, signal, context, std::move(callback));
}

} // namespace brevito
