#pragma once
// The add-wallet dialog: a new wallet or an existing one, then "Next". A tap
// outside closes it. Redrawn with HomeController.
#include <QPointer>

#include "app/modules/home/onboarding/OnboardingParts.h"

class HomeController;
class QPushButton;
class SvgGenImage;

// One choice: its icon above its label; a selected tile is tinted with the
// primary colour, an unselected one framed.
class AddWalletTile : public ui::TapArea
{
    Q_OBJECT
public:
    AddWalletTile(const SvgGenImage &icon, const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};

class AddWalletDialog : public OnboardingCard
{
    Q_OBJECT
public:
    explicit AddWalletDialog(HomeController *controller, QWidget *parent = nullptr);

    AddWalletTile *newWalletTile() const { return m_new; }
    AddWalletTile *existingWalletTile() const { return m_existing; }
    QPushButton *nextButton() const { return m_next; }

private:
    void refresh();

    QPointer<HomeController> m_controller;
    AddWalletTile *m_new;
    AddWalletTile *m_existing;
    QPushButton *m_next;
};
