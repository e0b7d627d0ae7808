/*
 * Runs lengthy work on a second thread while the UI thread turns a nested event loop, so windows
 * keep repainting. Input to windows visible at the start is swallowed, but windows opened later
 * still react. The work reaches the UI through RunOnUiThread, which that loop serves.
 */
#include "velmora/ui/long_work.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <exception>
#include <thread>
#include <vector>

namespace velmora::ui {

namespace {

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        // Close is included so that a blocked window can't be closed under the running work.
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// Swallows input to the windows that were open when the work started.
class InputBlocker final : public QObject {
  public:
    InputBlocker() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                windows_.emplace_back(window);
            }
        }
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsInputEvent(event->type()) || !watched->isWidgetType()) {
            return false;
        }
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        // A QPointer turns null when its window is destroyed, so a new window at the same address
        // is not blocked by mistake.
        for (const QPointer<QWidget>& blocked : windows_) {
            if (blocked == window) {
                event->ignore();
                return true;
            }
        }
        return false;
    }

  private:
    std::vector<QPointer<QWidget>> windows_;
};

}  // namespace

bool OnUiThread() {
    return !qApp || QThread::currentThread() == qApp->thread();
}

void RunOnUiThread(const std::function<void()>& call) {
    if (OnUiThread()) {
        call();
        return;
    }
    // Waits until the UI thread has run the call. On the UI thread itself this would deadlock,
    // hence the direct call above.
    QMetaObject::invokeMethod(qApp, call, Qt::BlockingQueuedConnection);
}

void RunLongWork(const std::function<void()>& work) {
    if (!OnUiThread()) {
        work();
        return;
    }
    InputBlocker blocker;
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving the thread function would end the program, so it is carried
            // over and rethrown after the join.
            failure = std::current_exception();
        }
        // Queued, so a quit posted before exec starts is still handled by the loop.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The worker uses loop and failure by reference, so it must finish before they are read or
    // destroyed.
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace velmora::ui
