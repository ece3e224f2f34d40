#pragma once
// The page of a route whose screen is not built yet: its name, centred.
#include <QWidget>

#include "app/routing/ControllerRegistry.h"

class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &screenName, QWidget *parent = nullptr);
};

// A placeholder view bound to its route's controller C, found as a real view
// finds it.
template <typename C>
class PlaceholderView : public PlaceholderPage
{
public:
    explicit PlaceholderView(const QString &screenName) : PlaceholderPage(screenName), m_controller(findController<C>()) {}
    C *controller() const { return m_controller; }

private:
    C *m_controller;
};
