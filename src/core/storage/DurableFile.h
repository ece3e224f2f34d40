#pragma once
// The JSON object files that hold secrets or what they unlock (key-value
// store, installation settings, their backups): atomic, durable, owner-only
// writes, and reads that tell damage apart from a file that cannot be read.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace durable_file {

// Replaces `path` by `bytes` atomically: an owner-only (0600) temp file
// beside it, flushed to the device, renamed over the old one, then the folder
// synced. Returns an error text, "" on success.
[[nodiscard]] QString write(const QString &path, const QByteArray &bytes);

// A JSON object file as found.
struct Found
{
    enum class State {
        Missing,
        Empty,      // no bytes but white space
        Readable,   // a JSON object
        Damaged,    // anything else
        Unreadable, // cannot be opened or read (permissions, I/O): not damage,
                    // its content may be fine and must not be written over
    };
    State state = State::Missing;
    QJsonObject object;
    QByteArray bytes;
    QString error; // Unreadable only: "Cannot read <path>: <why>"
};
Found readObject(const QString &path);

} // namespace durable_file
