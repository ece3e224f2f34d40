#pragma once
// The phrase check: "What was Word N?" over nine tiles (fewer when the
// phrase has fewer distinct words), redrawn with HomeController. The back
// arrow and "I forget my words" show the phrase again.
#include <QList>
#include <QPointer>
#include <QString>

#include "app/modules/home/onboarding/OnboardingParts.h"

class HomeController;
class QLabel;

class AskWordWidget;

class VerifySeedDialog : public OnboardingCard
{
    Q_OBJECT
public:
    VerifySeedDialog(HomeController *controller, QString phrase, QWidget *parent = nullptr);

    QString question() const;
    // Tile i shows entry i of HomeController::verifyTiles.
    const QList<AskWordWidget *> &tiles() const { return m_tiles; }

private:
    void refresh();

    QPointer<HomeController> m_controller;
    QString m_phrase;
    QLabel *m_question;
    QList<AskWordWidget *> m_tiles;
};
