// What the program's window holds at a moment, for the checks and the benchmark that run it long
// in one process: the receivers of every list model's signals, its timer objects and the timers
// its objects have registered with the event loop, and its objects (below the top-level widgets
// and the application).
#pragma once

#include "shell/ui/list_model.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace vorn::test {

struct WindowFootprint {
    int receivers = 0;
    int timers = 0; // registered with the event loop
    int timerObjects = 0;
    int objects = 0;
    bool operator==(const WindowFootprint&) const = default;
};

inline WindowFootprint windowFootprint() {
    WindowFootprint f;
    QList<QObject*> all;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        all.push_back(w);
        all.append(w->findChildren<QObject*>());
    }
    all.push_back(qApp);
    all.append(qApp->findChildren<QObject*>());
    for (QObject* o : all) {
        ++f.objects;
        if (qobject_cast<QTimer*>(o))
            ++f.timerObjects;
        f.timers +=
            static_cast<int>(QAbstractEventDispatcher::instance()->registeredTimers(o).size());
        if (auto* m = qobject_cast<shell::ui::ListTableModel*>(o))
            f.receivers += m->receiverCount();
    }
    return f;
}

} // namespace vorn::test
