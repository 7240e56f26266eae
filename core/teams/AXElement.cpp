// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/AXElement.h"

#include <QLocale>

#include <deque>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Turns accessibility replies into typed optional values and searches element trees with them.
// Reads go through copy, which answers from the snapshot made by withAttributesRead when that
// holds the name, and otherwise asks the platform; the typed readers convert what rawAttribute
// lets through. Both searches read each visited element in one batch before testing it. Busy
// replies to reads are counted per thread, so a caller must compare busyReplies before and after a
// search on the same thread.
thread_local quint64 busyReplyCount = 0;

void noteReply(int error)
{
    if (error == AXErrorCode::cannotComplete)
        ++busyReplyCount;
}

struct Search {
    int maxDepth;
    QStringList attributes;
    QStringList attributesAndChildren;
    // A reference, so a Search must not outlive the call that was given the function.
    const std::function<bool(const AXElement &)> &where;
};

bool visit(const AXElement &element, int depth, const Search &search, std::optional<AXElement> &found)
{
    const bool isDeepest = depth >= search.maxDepth;
    const AXElement seen = element.withAttributesRead(isDeepest ? search.attributes : search.attributesAndChildren);
    if (search.where(seen)) {
        // Hands back `element` and not `seen`, so later reads ask the application again instead of
        // repeating old values.
        found = element;
        return true;
    }
    if (isDeepest)
        return false;
    for (const AXElement &child : seen.children()) {
        if (visit(child, depth + 1, search, found))
            return true;
    }
    return false;
}

} // namespace

AXElement AXElement::application(AccessibilityApi &api, qint32 pid)
{
    return AXElement(api, api.applicationElement(pid));
}

AXElement AXElement::withAttributesRead(const QStringList &names) const
{
    // Starts from the raw reference alone: values from an earlier snapshot are not carried over.
    AXElement read(*m_api, m_raw);
    if (names.isEmpty())
        return read;
    AXAttributesResult batch = m_api->copyMultipleAttributes(m_raw, names);
    noteReply(batch.error);
    const bool answered = batch.error == AXErrorCode::success;
    auto snapshot = std::make_shared<Snapshot>();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A call refused as a whole fails every attribute alike; one answered short fails the rest.
        AXAttributeResult value = !answered ? AXAttributeResult{batch.error, {}}
            : i < batch.values.size()       ? std::move(batch.values[i])
                                            : AXAttributeResult{AXErrorCode::failure, {}};
        // A batch refused as a whole was counted once above. Counting its copies too would turn
        // one busy reply for three names into four.
        if (answered)
            noteReply(value.error);
        snapshot->insert(names[i], std::move(value));
    }
    read.m_snapshot = std::move(snapshot);
    return read;
}

AXAttributeResult AXElement::copy(const QString &name) const
{
    // A stored error is an answer too: a name that failed in the batch is not asked for again.
    if (m_snapshot) {
        // Counted when it was read.
        if (const auto held = m_snapshot->constFind(name); held != m_snapshot->cend())
            return *held;
    }
    AXAttributeResult result = m_api->copyAttribute(m_raw, name);
    noteReply(result.error);
    return result;
}

std::optional<AXAttributeValue> AXElement::rawAttribute(const QString &name) const
{
    AXAttributeResult result = copy(name);
    // Success with an empty value counts as absent, like an error.
    if (result.error != AXErrorCode::success || std::holds_alternative<std::monostate>(result.value))
        return std::nullopt;
    return std::move(result.value);
}

std::optional<QString> AXElement::string(const QString &name) const
{
    const auto value = rawAttribute(name);
    if (!value)
        return std::nullopt;
    if (const auto *text = std::get_if<QString>(&*value))
        return *text;
    // Shortest form that reads back exactly: 1.0 becomes "1" and 0.5 becomes "0.5". With booleans
    // as "1" and "0", a check box compares the same whichever type it reports.
    if (const auto *number = std::get_if<double>(&*value))
        return QString::number(*number, 'g', QLocale::FloatingPointShortest);
    if (const auto *flag = std::get_if<bool>(&*value))
        return *flag ? u"1"_s : u"0"_s;
    return std::nullopt;
}

std::optional<bool> AXElement::boolean(const QString &name) const
{
    const auto value = rawAttribute(name);
    if (!value)
        return std::nullopt;
    if (const auto *flag = std::get_if<bool>(&*value))
        return *flag;
    if (const auto *number = std::get_if<double>(&*value))
        return *number != 0;
    // Text is not parsed: the string "1" gives absent here.
    return std::nullopt;
}

QList<AXElement> AXElement::elements(const QString &name) const
{
    const auto value = rawAttribute(name);
    QList<AXElement> result;
    if (!value)
        return result;
    if (const auto *list = std::get_if<QList<AXRef>>(&*value)) {
        result.reserve(list->size());
        for (const AXRef &ref : *list)
            result.append(AXElement(*m_api, ref));
    }
    return result;
}

quint64 AXElement::busyReplies() { return busyReplyCount; }

QStringList AXElement::attributeNames() const
{
    AXNamesResult result = m_api->copyAttributeNames(m_raw);
    noteReply(result.error);
    return result.error == AXErrorCode::success ? result.names : QStringList();
}

QStringList AXElement::actionNames() const
{
    AXNamesResult result = m_api->copyActionNames(m_raw);
    noteReply(result.error);
    return result.error == AXErrorCode::success ? result.names : QStringList();
}

// The result code goes straight to the caller and is not added to the busy count, which covers
// reads only.
int AXElement::setAttribute(const QString &name, const AXAttributeValue &value) const
{
    return m_api->setAttribute(m_raw, name, value);
}

int AXElement::setFocused(bool flag) const { return setAttribute(u"AXFocused"_s, flag); }

int AXElement::performAction(const QString &name) const { return m_api->performAction(m_raw, name); }

std::optional<AXElement> AXElement::firstDescendant(int maxDepth, const QStringList &attributes,
                                                    const std::function<bool(const AXElement &)> &where) const
{
    // A depth of 0 still tests this element; a negative one tests nothing and makes no call.
    if (maxDepth < 0)
        return std::nullopt;
    const Search search{maxDepth, attributes, attributes + QStringList{u"AXChildren"_s}, where};
    std::optional<AXElement> found;
    visit(AXElement(*m_api, m_raw), 0, search, found);
    return found;
}

std::optional<AXMatch> AXElement::nearestDescendant(int maxDepth, const QStringList &attributes,
                                                    const std::function<bool(const AXElement &)> &where) const
{
    if (maxDepth < 0)
        return std::nullopt;
    const QStringList attributesAndChildren = attributes + QStringList{u"AXChildren"_s};
    struct Pending {
        AXElement element;
        std::optional<AXElement> parent;
        int depth;
    };
    // First in, first out gives the level order: all elements of depth 1 are tested before any of
    // depth 2.
    std::deque<Pending> queue{{AXElement(*m_api, m_raw), std::nullopt, 0}};
    while (!queue.empty()) {
        Pending next = std::move(queue.front());
        queue.pop_front();
        const bool isDeepest = next.depth >= maxDepth;
        const AXElement seen = next.element.withAttributesRead(isDeepest ? attributes : attributesAndChildren);
        if (where(seen))
            return AXMatch{std::move(next.element), std::move(next.parent)};
        if (isDeepest)
            continue;
        // The children come from the batch just read, at no extra call. `next.element` is copied,
        // not moved, because each sibling needs it as its parent.
        for (AXElement &child : seen.children())
            queue.push_back({std::move(child), next.element, next.depth + 1});
    }
    return std::nullopt;
}

// Any other error counts as existing. On an element whose snapshot holds AXRole, the answer is as
// old as that snapshot.
bool AXElement::exists() const { return copy(u"AXRole"_s).error != AXErrorCode::invalidUIElement; }

} // namespace brevito
