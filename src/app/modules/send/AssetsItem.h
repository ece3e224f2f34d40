#pragma once
// One entry of the send screen's asset menu: the asset's name, its balance
// and ticker; the selected asset's entry on the background colour.
#include <QAbstractButton>

#include "core/models/AssetsModel.h"

class AssetsItem : public QAbstractButton
{
    Q_OBJECT
public:
    AssetsItem(const AssetsModel &asset, bool selected, QWidget *parent = nullptr);

    const AssetsModel &asset() const { return m_asset; }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AssetsModel m_asset;
    bool m_selected;
};
