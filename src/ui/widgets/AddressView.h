#pragma once
// Labelled address ("To" / "From") with the address's identicon and its
// shortened form (8 leading characters, "...", 8 trailing).
#include <QWidget>

#include "core/models/Enums.h"
#include "ui/widgets/MainCard.h"

namespace ui {

class AddressView : public QWidget
{
    Q_OBJECT
public:
    AddressView(AddType type, const QString &address, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A full-width card with a title line and a value line (a wallet's name and
// its shortened address).
class FromAddressView : public MainCard
{
    Q_OBJECT
public:
    FromAddressView(const QString &title, const QString &value, std::optional<QMargins> margin = std::nullopt,
                    std::optional<QMargins> padding = std::nullopt, QWidget *parent = nullptr);
};

} // namespace ui
