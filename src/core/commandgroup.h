#pragma once

#include <QAction>

#include <initializer_list>
#include <type_traits>
#include <utility>

// A command group is a QObject child of the main window that holds the commands of some menu
// items. Its connect function makes it and ties each item to its command with this, so that a
// command runs on the group itself and goes with it.
template<class Group>
void connectItems(
    Group *group,
    std::initializer_list<std::pair<QAction *, void (std::type_identity_t<Group>::*)()>> items)
{
    for (const auto &[item, command] : items)
        QObject::connect(item, &QAction::triggered, group, command);
}
