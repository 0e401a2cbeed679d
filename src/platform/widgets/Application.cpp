#include "platform/widgets/Application.h"

#include "platform/widgets/Dialogs.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <exception>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (event->type() != QEvent::WindowStateChange || !receiver->isWidgetType()) {
            return QApplication::notify(receiver, event);
        }
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const QPointer<QWidget> widget = static_cast<QWidget*>(receiver);
        const bool handled = QApplication::notify(receiver, event);
        if (widget && widget->isWindow() && widget->isMinimized() && !(before & Qt::WindowMinimized)) {
            emit OnMinimize();
        }
        return handled;
    } catch (const std::exception& error) {
        Dialogs::ShowException(error);
    } catch (...) {
        Dialogs::ShowException(QStringLiteral("Unknown error"));
    }
    return false;
}
