/*
 * Shows a non-modal message box that names the new version and opens its page on request,
 * replacing a notice that is still open.
 */
#include "app/update/UpdateNotice.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "ui/utils/WebLink.h"

QMessageBox *showUpdateNotice(QWidget *window, const AppCastItem &item, const QString &currentVersion,
                              const QString &fallbackPage)
{
    // Becomes null by itself once a closed box is deleted, so a notice the user has dismissed is
    // not touched again.
    static QPointer<QMessageBox> open;
    if (open)
        open->close();
    auto *box = new QMessageBox(
        QMessageBox::Information, QStringLiteral("Update Available"),
        QStringLiteral("Brevane Wallet %1 is available. You have version %2.").arg(item.version, currentVersion),
        QMessageBox::NoButton, window);
    box->setObjectName(QStringLiteral("updateNotice"));
    // The version text comes from the feed; as plain text, markup in it is shown and not
    // interpreted.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QPushButton *download = box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
    download->setObjectName(QStringLiteral("downloadButton"));
    box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("laterButton"));
    // The page is fixed now and copied into the slot, since `item` is only a reference.
    const QString page = item.page.isValid() ? item.page.toString() : fallbackPage;
    QObject::connect(download, &QPushButton::clicked, box, [page] { ui::openWebLink(page); });
    box->show();
    open = box;
    return box;
}
