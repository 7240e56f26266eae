// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimPageContent.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::SimPageContent {

namespace {

// Builds a tree of page elements by splitting the count over nested groups until a share is small
// enough to become leaves, with one serial running through the labels.
std::shared_ptr<SimNode> element(SimAccessibleApp &owner, const QString &role)
{
    auto node = std::make_shared<SimNode>(owner);
    node->set(u"AXRole"_s, role);
    return node;
}

void fillAt(SimAccessibleApp &owner, SimNode &parent, int count, int depth, int &serial)
{
    constexpr int branches = 3;
    // A count of zero or less adds nothing.
    if (count <= 6 || depth >= 12) {
        for (int i = 0; i < count; ++i) {
            const int n = ++serial;
            switch (n % 3) {
            case 0: parent.add(element(owner, u"AXStaticText"_s))->set(u"AXValue"_s, u"Message %1"_s.arg(n)); break;
            case 1:
                parent.add(element(owner, u"AXButton"_s))->set(u"AXDescription"_s, u"React to message %1"_s.arg(n));
                break;
            default: parent.add(element(owner, u"AXLink"_s))->set(u"AXTitle"_s, u"Conversation %1"_s.arg(n)); break;
            }
        }
        return;
    }
    int remaining = count;
    for (int b = 0; b < branches; ++b) {
        // Dividing what is left by the groups still to come spreads the remainder: 7 gives shares
        // of 2, 2 and 3.
        const int share = remaining / (branches - b);
        auto group = parent.add(element(owner, u"AXGroup"_s));
        // The group itself is one element of its share, so 7 becomes three groups holding 1, 1 and
        // 2 leaves.
        fillAt(owner, *group, share - 1, depth + 1, serial);
        remaining -= share;
    }
}

} // namespace

void fill(SimAccessibleApp &owner, SimNode &parent, int count, int &serial) { fillAt(owner, parent, count, 1, serial); }

} // namespace brevito::SimPageContent
