#pragma once
// The import-token screen, in the middle third of the window: the header
// with the chain's name, the warning card, the address field with its paste
// icon, the status card (wave dots while a lookup runs, else the error), the
// token's details once found, and "Add Token" at the bottom.
#include <QString>
#include <QWidget>

class ImportTokenController;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ui {
class IconButton;
}

class ImportTokenView : public QWidget
{
    Q_OBJECT
public:
    ImportTokenView();
    ImportTokenController *controller() const { return m_controller; }

    // One label over one value; hidden unless `visible`.
    static QWidget *detailView(const QString &label, const QString &value, bool visible, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildWarningCard(QWidget *column);
    QWidget *buildAddressRow(QWidget *column);
    QWidget *buildStatusCard(QWidget *column);
    void refresh();

    ImportTokenController *m_controller;
    QLineEdit *m_field = nullptr;
    ui::IconButton *m_paste = nullptr;
    QWidget *m_statusCard = nullptr;
    QStackedWidget *m_statusBody = nullptr;
    QLabel *m_statusText = nullptr;
    QWidget *m_details = nullptr;
    QVBoxLayout *m_detailsLayout = nullptr;
    QPushButton *m_addButton = nullptr;
    bool m_focused = false;
};
