#include "layers/LayerCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace layer_check {

namespace {

const QHash<QString, QSet<QString>> kMayInclude = {
    {QStringLiteral("core"), {QStringLiteral("core")}},
    {QStringLiteral("store"), {QStringLiteral("core"), QStringLiteral("store")}},
    {QStringLiteral("ui"), {QStringLiteral("core"), QStringLiteral("ui")}},
    {QStringLiteral("app"), {QStringLiteral("core"), QStringLiteral("store"), QStringLiteral("ui"), QStringLiteral("app")}},
};

// The layer a path below the root lies in, or "" outside every layer.
QString layerOf(const QString &relativePath)
{
    if (relativePath.startsWith(QLatin1String("../")))
        return {};
    const QString first = relativePath.section(u'/', 0, 0);
    return kMayInclude.contains(first) ? first : QString();
}

// A quoted include is looked up beside the file first, as the compiler does;
// otherwise (and for <...>) it is read from the root, the one include folder.
QString includedLayer(const QDir &root, const QFileInfo &file, const QString &path, bool quoted)
{
    if (quoted) {
        const QFileInfo beside(file.dir(), path);
        if (beside.exists())
            return layerOf(root.relativeFilePath(beside.canonicalFilePath()));
    }
    return layerOf(QDir::cleanPath(path));
}

} // namespace

QStringList upwardIncludes(const QString &srcRoot)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    const QDir root(QFileInfo(srcRoot).canonicalFilePath());
    QStringList found;
    QDirIterator it(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const QString relative = root.relativeFilePath(file.canonicalFilePath());
        const QString layer = layerOf(relative);
        if (layer.isEmpty())
            continue;
        QFile source(file.filePath());
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
            found << relative + QStringLiteral(": unreadable");
            continue;
        }
        QTextStream in(&source);
        for (int line = 1; !in.atEnd(); ++line) {
            const auto m = include.match(in.readLine());
            if (!m.hasMatch())
                continue;
            const QString target = includedLayer(root, file, m.captured(2), m.captured(1) == QLatin1String("\""));
            if (!target.isEmpty() && !kMayInclude.value(layer).contains(target))
                found << QStringLiteral("%1:%2: %3").arg(relative).arg(line).arg(m.captured(2));
        }
    }
    found.sort();
    return found;
}

} // namespace layer_check
