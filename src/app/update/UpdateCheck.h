#pragma once
// The update check: reads the appcast feed from the maker's web host, now and
// then at the scheduled interval, and announces a version newer than the
// running one. It never downloads or runs anything, never blocks and never
// ends start-up: a missing, unreadable or unreachable feed is only logged.
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "app/update/AppCast.h"

class ApiService;
class QTimer;

class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    static inline const QString kFeedPath = QStringLiteral("/custom/softwares/walletWindows/appCast.xml");
    static QString feedUrl(const QString &webHost) { return webHost + kFeedPath; }

    UpdateCheck(QString feedUrl, QString currentVersion, QObject *parent = nullptr);
    ~UpdateCheck() override;

    QString feedUrl() const { return m_feedUrl; }
    // Scheduled checks at this interval (3600 s at start-up).
    void setInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds interval() const;

    // Starts a check and returns at once.
    void checkNow();
    // The check itself: the newest feed item above the running version, or
    // none. Never throws.
    [[nodiscard]] QCoro::Task<std::optional<AppCastItem>> check();
    // Checks started by checkNow() that have finished.
    int finishedChecks() const { return m_finished; }

signals:
    void updateAvailable(const AppCastItem &item);

private:
    QCoro::Task<void> checkAndAnnounce();

    QString m_feedUrl;
    QString m_currentVersion;
    std::unique_ptr<ApiService> m_http;
    QTimer *m_timer;
    int m_finished = 0;
};
