#include "core/teams/AXElement.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

thread_local quint64 busyReplyCount = 0;

void noteReply(int error)
{
    if (error == AXErrorCode::cannotComplete)
        ++busyReplyCount;
}

bool visit(const AXElement &element, int depth, int maxDepth, const std::function<bool(const AXElement &)> &where,
           std::optional<AXElement> &found)
{
    if (depth > maxDepth)
        return false;
    if (where(element)) {
        found = element;
        return true;
    }
    for (const AXElement &child : element.children()) {
        if (visit(child, depth + 1, maxDepth, where, found))
            return true;
    }
    return false;
}

} // namespace

AXElement AXElement::application(AccessibilityApi &api, qint32 pid) { return AXElement(api, api.applicationElement(pid)); }

std::optional<AXAttributeValue> AXElement::rawAttribute(const QString &name) const
{
    AXAttributeResult result = m_api->copyAttribute(m_raw, name);
    noteReply(result.error);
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

int AXElement::setAttribute(const QString &name, const AXAttributeValue &value) const
{
    return m_api->setAttribute(m_raw, name, value);
}

int AXElement::setFocused(bool flag) const { return setAttribute(u"AXFocused"_s, flag); }

int AXElement::performAction(const QString &name) const { return m_api->performAction(m_raw, name); }

std::optional<AXElement> AXElement::firstDescendant(int maxDepth,
                                                    const std::function<bool(const AXElement &)> &where) const
{
    std::optional<AXElement> found;
    visit(*this, 0, maxDepth, where, found);
    return found;
}

} // namespace brevito
