#pragma once
// Runs a modal step (another window's exec) with a modal window hidden, and
// shows it again where it was.
#include <functional>

class QWidget;

void RunWhileHidden(QWidget *window, const std::function<void()> &step);
