/*
 * Runs the lifecycle steps, with flags that let ready and close act once and keep ready from
 * following close.
 */
#include "app/routing/Controller.h"

#include <QTimer>

Controller::~Controller() = default;

void Controller::init(QVariant arguments)
{
    m_arguments = std::move(arguments);
    onInit();
}

void Controller::ready()
{
    if (m_ready || m_closed)
        return;
    m_ready = true;
    onReady();
}

void Controller::close()
{
    if (m_closed)
        return;
    // Set before onClose() so that guards already fail during that step.
    m_closed = true;
    onClose();
    for (QTimer *timer : findChildren<QTimer *>())
        timer->stop();
}
