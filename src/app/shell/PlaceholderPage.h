#pragma once
// The page of a route whose screen is not built yet: its name, centred.
#include <QWidget>

class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &screenName, QWidget *parent = nullptr);
};
