#include "layers/LayerCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace layer_check {

namespace {

const QHash<QString, QSet<QString>> kMayInclude = {
    {QStringLiteral("core"), {QStringLiteral("core")}},
    {QStringLiteral("store"), {QStringLiteral("core"), QStringLiteral("store")}},
    {QStringLiteral("ui"), {QStringLiteral("core"), QStringLiteral("ui")}},
    {QStringLiteral("app"), {QStringLiteral("core"), QStringLiteral("store"), QStringLiteral("ui"), QStringLiteral("app")}},
};

// The folders of app/ besides its own that a screen module may include.
const QStringList kModuleMayUse = {QStringLiteral("app/base/"), QStringLiteral("app/flows/"), QStringLiteral("app/routing/"),
                                   QStringLiteral("app/shell/")};

// The layer a path below the root lies in, or "" outside every layer.
QString layerOf(const QString &relativePath)
{
    if (relativePath.startsWith(QLatin1String("../")))
        return {};
    const QString first = relativePath.section(u'/', 0, 0);
    return kMayInclude.contains(first) ? first : QString();
}

// "app/modules/<name>/" for a path inside a module, else "".
QString moduleOf(const QString &relativePath)
{
    const QStringList parts = relativePath.split(u'/');
    if (parts.size() < 4 || parts[0] != QLatin1String("app") || parts[1] != QLatin1String("modules"))
        return {};
    return parts.mid(0, 3).join(u'/') + u'/';
}

// The unit of the circle check; see circleArrows().
QString folderOf(const QString &relativePath)
{
    const QString module = moduleOf(relativePath);
    if (!module.isEmpty())
        return module.chopped(1);
    const QStringList parts = relativePath.split(u'/');
    return parts.size() <= 2 ? parts.first() : parts.mid(0, 2).join(u'/');
}

struct Include
{
    QString file; // below the root
    int line;
    QString written; // as in the file
    QString target;  // the included path below the root, as the compiler finds it
};

// A quoted include is looked up beside the file first, as the compiler does;
// otherwise (and for <...>) it is read from the root, the one include folder.
QString targetOf(const QDir &root, const QFileInfo &file, const QString &path, bool quoted)
{
    if (quoted) {
        const QFileInfo beside(file.dir(), path);
        if (beside.exists())
            return root.relativeFilePath(beside.canonicalFilePath());
    }
    return QDir::cleanPath(path);
}

// Hands every include line of a file in a layer to `use`; answers the files
// that could not be read, as "<file>: unreadable".
QStringList eachInclude(const QString &srcRoot, const std::function<void(const Include &)> &use)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    const QDir root(QFileInfo(srcRoot).canonicalFilePath());
    QStringList unreadable;
    QDirIterator it(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const QString relative = root.relativeFilePath(file.canonicalFilePath());
        if (layerOf(relative).isEmpty())
            continue;
        QFile source(file.filePath());
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
            unreadable << relative + QStringLiteral(": unreadable");
            continue;
        }
        QTextStream in(&source);
        for (int line = 1; !in.atEnd(); ++line) {
            const auto m = include.match(in.readLine());
            if (m.hasMatch())
                use({relative, line, m.captured(2),
                     targetOf(root, file, m.captured(2), m.captured(1) == QLatin1String("\""))});
        }
    }
    return unreadable;
}

// Every include for which `breaks` holds (and every unreadable file), sorted.
QStringList includesWhere(const QString &srcRoot, const std::function<bool(const Include &)> &breaks)
{
    QStringList found;
    const QStringList unreadable = eachInclude(srcRoot, [&](const Include &inc) {
        if (breaks(inc))
            found << QStringLiteral("%1:%2: %3").arg(inc.file).arg(inc.line).arg(inc.written);
    });
    found << unreadable;
    found.sort();
    return found;
}

// Tarjan's strongly connected components: each node's component number.
QHash<QString, int> components(const QHash<QString, QSet<QString>> &arrows)
{
    QHash<QString, int> index, low, component;
    QStringList stack;
    QSet<QString> onStack;
    int next = 0, count = 0;
    const std::function<void(const QString &)> visit = [&](const QString &v) {
        index[v] = low[v] = next++;
        stack << v;
        onStack << v;
        for (const QString &w : arrows.value(v)) {
            if (!index.contains(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.contains(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        QString w;
        do {
            w = stack.takeLast();
            onStack.remove(w);
            component[w] = count;
        } while (w != v);
        ++count;
    };
    for (auto it = arrows.cbegin(); it != arrows.cend(); ++it)
        if (!index.contains(it.key()))
            visit(it.key());
    return component;
}

} // namespace

QStringList upwardIncludes(const QString &srcRoot)
{
    return includesWhere(srcRoot, [](const Include &inc) {
        const QString target = layerOf(inc.target);
        return !target.isEmpty() && !kMayInclude.value(layerOf(inc.file)).contains(target);
    });
}

QStringList moduleReaches(const QString &srcRoot)
{
    return includesWhere(srcRoot, [](const Include &inc) {
        const QString module = moduleOf(inc.file);
        if (module.isEmpty() || layerOf(inc.target) != QLatin1String("app") || inc.target.startsWith(module))
            return false;
        return std::none_of(kModuleMayUse.cbegin(), kModuleMayUse.cend(),
                            [&](const QString &folder) { return inc.target.startsWith(folder); });
    });
}

QStringList circleArrows(const QString &srcRoot)
{
    QHash<QString, QSet<QString>> arrows;
    QStringList found = eachInclude(srcRoot, [&](const Include &inc) {
        if (layerOf(inc.target) != layerOf(inc.file))
            return;
        const QString from = folderOf(inc.file), to = folderOf(inc.target);
        if (from != to)
            arrows[from] << to;
    });
    const QHash<QString, int> component = components(arrows);
    for (auto it = arrows.cbegin(); it != arrows.cend(); ++it)
        for (const QString &to : it.value())
            if (component.value(to, -1) == component.value(it.key()))
                found << it.key() + QStringLiteral(" -> ") + to;
    found.sort();
    return found;
}

} // namespace layer_check
