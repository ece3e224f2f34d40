#pragma once
// The name dialog: an avatar made from a random seed (a new picture at every
// opening) beside the name field, and "Next", which creates the wallet. The
// back arrow goes to the step before.
#include <QPointer>
#include <QString>
#include <QValidator>

#include "app/modules/home/onboarding/OnboardingParts.h"

class HomeController;
class QLineEdit;
class QPushButton;

// Capital first letters: every letter at the start of the text or after a
// blank is made a capital as it is typed.
class WordCapitals : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

class WalletNameDialog : public OnboardingCard
{
    Q_OBJECT
public:
    WalletNameDialog(HomeController *controller, QString phrase, int source, QString avatarSeed, QWidget *parent = nullptr);

    QString avatarSeed() const { return m_avatarSeed; }
    QLineEdit *nameField() const { return m_name; }
    QPushButton *nextButton() const { return m_next; }

private:
    QPointer<HomeController> m_controller;
    QString m_phrase;
    int m_source;
    QString m_avatarSeed;
    QLineEdit *m_name;
    QPushButton *m_next;
};
