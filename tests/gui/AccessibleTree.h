#pragma once

#include <QAccessible>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

namespace updatedeck::testing {

// A control as screen readers and UI automation find it: its role and its name.
struct NamedControl {
    QAccessible::Role role;
    std::string name;
};

// Everything a screen reader reaches from a window, going down from the window's interface
// through each node's children.
class AccessibleTree {
  public:
    explicit AccessibleTree(QWidget* window) {
        Walk(QAccessible::queryAccessibleInterface(window));
    }

    // The expected controls the tree does not hold, as "role name".
    std::vector<std::string> Missing(const std::vector<NamedControl>& expected) const {
        std::vector<std::string> missing;
        for (const NamedControl& control : expected) {
            if (!Holds(control)) {
                missing.push_back(std::to_string(control.role) + " " + control.name);
            }
        }
        return missing;
    }

    // Shown controls the user can reach with the keyboard or the mouse but a screen reader
    // could only call by their kind, as "role objectName".
    std::vector<std::string> UnnamedControls() const {
        std::vector<std::string> unnamed;
        for (const Node& node : nodes_) {
            const auto* widget = qobject_cast<const QWidget*>(node.object);
            if (widget && widget->isVisible() && widget->focusPolicy() != Qt::NoFocus &&
                node.control.name.empty()) {
                unnamed.push_back(std::to_string(node.control.role) + " " +
                                  widget->objectName().toStdString());
            }
        }
        return unnamed;
    }

  private:
    struct Node {
        NamedControl control;
        QObject* object;
    };

    bool Holds(const NamedControl& control) const {
        for (const Node& node : nodes_) {
            if (node.control.role == control.role && node.control.name == control.name) {
                return true;
            }
        }
        return false;
    }

    void Walk(QAccessibleInterface* node) {
        if (!node || !seen_.insert(node).second) {
            return;
        }
        nodes_.push_back(
            {{node->role(), node->text(QAccessible::Name).toStdString()}, node->object()});
        for (int i = 0; i < node->childCount(); ++i) {
            Walk(node->child(i));
        }
    }

    std::vector<Node> nodes_;
    std::set<QAccessibleInterface*> seen_;
};

}  // namespace updatedeck::testing
