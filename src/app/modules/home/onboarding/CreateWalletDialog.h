#pragma once
// The phrase dialog: a new recovery phrase, its words in two columns (odd
// positions left, even right, so it reads row by row), a link that copies
// it, and the button that goes on to the check. The back arrow drops the
// phrase.
#include <QList>
#include <QPointer>
#include <QString>

#include "app/modules/home/onboarding/OnboardingParts.h"

class HomeController;
class QPushButton;
namespace ui {
class PhraseWordWidget;
}

class CreateWalletDialog : public OnboardingCard
{
    Q_OBJECT
public:
    CreateWalletDialog(HomeController *controller, QString phrase, QWidget *parent = nullptr);

    // Every word box shares this width: the widest "12. <word>" plus 4 % of
    // the window's width.
    static qreal cellWidth(const QStringList &words);

    // In phrase order.
    const QList<ui::PhraseWordWidget *> &wordBoxes() const { return m_boxes; }
    qreal cellWidth() const { return m_cellWidth; }

private:
    QPointer<HomeController> m_controller;
    QString m_phrase;
    qreal m_cellWidth;
    QList<ui::PhraseWordWidget *> m_boxes;
};
