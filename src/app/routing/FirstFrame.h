#pragma once
// Runs an action once the next frame of a window has been drawn: the window
// is asked to repaint, and the action is queued behind that paint. Without a
// shown window the action is only queued. Nothing runs when `context` is gone.
#include <QObject>

#include <functional>

class QWidget;

void afterNextFrame(QWidget *window, QObject *context, std::function<void()> action);
