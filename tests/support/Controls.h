// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reaching a window's controls by their object names, and clicking into them, as the window tests do.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Controls {

// The control of that name below parent; a missing one fails the test and gives nullptr.
template <class T = QWidget> T* find(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The same for tests that cannot go on without it: a missing control ends the test.
template <class T = QWidget> T* require(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::runtime_error(std::string("no control ") + name);
    }
    return found;
}

// A left-button press and release at pos, delivered straight to widget.
inline void click(QWidget* widget, QPoint pos) {
    const QPoint global = widget->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace Controls
