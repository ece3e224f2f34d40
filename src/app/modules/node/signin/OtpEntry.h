#pragma once
// The one-time-code entry: six cells, digits only, asking for a numeric
// keyboard. `completed` follows a change that fills the sixth cell.
#include <QLineEdit>

namespace node_signin {

class OtpEntry : public QLineEdit
{
    Q_OBJECT
public:
    explicit OtpEntry(QWidget *parent = nullptr);
    QSize sizeHint() const override;

signals:
    void completed(const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace node_signin
