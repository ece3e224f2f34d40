#pragma once
// Atomic, durable, owner-only file writes for the files that hold secrets or
// what they unlock (key-value store, installation settings, their backups).
#include <QByteArray>
#include <QString>

namespace durable_file {

// Replaces `path` by `bytes` atomically: an owner-only (0600) temp file
// beside it, flushed to the device, renamed over the old one, then the folder
// synced. Returns an error text, "" on success.
QString write(const QString &path, const QByteArray &bytes);

} // namespace durable_file
