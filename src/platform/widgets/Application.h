#pragma once

// The application object. An error that no handler catches, raised from any event handler, timer or
// queued call, is shown in the error box (Dialogs::ShowException) and the program goes on.

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

signals:
    // A top-level window of the program has been minimised (the application's minimise event).
    void OnMinimize();
};
