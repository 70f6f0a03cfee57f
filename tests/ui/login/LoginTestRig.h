#pragma once

#include "LoginDoubles.h"
#include "ui/login/CMainLogin.h"
#include "ui/login/LoginWindow.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <thread>

// One login dialog with a fake engine, an in-memory provisioning server and immediate waits.
struct LoginTestRig : LoginServicesRig
{
    explicit LoginTestRig(const QString& status = QStringLiteral("1")) : LoginServicesRig(status)
    {
        // The registration wait runs to its end inside the Login press.
        ticker.runAtOnce = true;
    }

    // The engine answers `sipStatus` from its own thread during the wait numbered `index`: a tick of
    // the registration wait, or a blocking wait.
    void answerDuringWait(int sipStatus, int index = 0)
    {
        const auto answer = [this, sipStatus, index](int wait) {
            if (wait == index)
                std::thread([this, sipStatus] { engine.fireRegState(sipStatus); }).join();
        };
        sleeper.during = answer;
        ticker.during = answer;
    }

    // Shows `dialog` modally, runs `steps` on its window, and closes it (as cancelled) if the steps
    // left it open. Returns what the dialog returned.
    static std::optional<LoginOutcome> run(CMainLogin& dialog, const std::function<void(LoginWindow&)>& steps)
    {
        QTimer::singleShot(0, [&] {
            LoginWindow* window = dialog.window();
            if (!window)
                return;
            steps(*window);
            QApplication::processEvents(); // the handler's queued window changes
            if (dialog.window() && dialog.window()->isVisible())
                dialog.window()->finish(false);
        });
        return dialog.exec();
    }
};
