// Includes point one way: app -> store, ui -> core; a screen module reaches
// only its own folder and the shared parts of app; no new include circles
// between the folders of a layer.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "layers/LayerCheck.h"

namespace {

// The folder arrows that lie on an include circle today, per circle. A change
// that breaks a circle deletes its lines here; any arrow that closes a new
// circle (or joins one of these) fails the suite.
const QStringList kKnownCircleArrows = {
    // the wallet, its keys and settings and the chain calls lean on each other
    QStringLiteral("core/abi -> core/crypto"),
    QStringLiteral("core/abi -> core/eth"),
    QStringLiteral("core/contracts -> core/eth"),
    QStringLiteral("core/crypto -> core/wallet"),
    QStringLiteral("core/eth -> core/abi"),
    QStringLiteral("core/eth -> core/crypto"),
    QStringLiteral("core/settings -> core/crypto"),
    QStringLiteral("core/settings -> core/storage"),
    QStringLiteral("core/storage -> core/crypto"),
    QStringLiteral("core/storage -> core/settings"),
    QStringLiteral("core/wallet -> core/abi"),
    QStringLiteral("core/wallet -> core/contracts"),
    QStringLiteral("core/wallet -> core/crypto"),
    QStringLiteral("core/wallet -> core/eth"),
    QStringLiteral("core/wallet -> core/settings"),
    // the store's database and controller, its API service, schema and sync
    QStringLiteral("store -> store/api"),
    QStringLiteral("store -> store/sync"),
    QStringLiteral("store/api -> store"),
    QStringLiteral("store/sync -> store"),
    QStringLiteral("store/sync -> store/api"),
    // widgets and the widget utilities
    QStringLiteral("ui/utils -> ui/widgets"),
    QStringLiteral("ui/widgets -> ui/utils"),
};

QStringList minus(const QStringList &all, const QStringList &taken)
{
    const QSet<QString> drop(taken.cbegin(), taken.cend());
    QStringList left;
    for (const QString &s : all)
        if (!drop.contains(s))
            left << s;
    return left;
}

std::string lines(const QStringList &list)
{
    return list.join(u'\n').toStdString();
}

using Tree = QList<std::pair<QString, QString>>; // file below the root, its text

// A temporary root holding `files`; every file gets a comment line first.
void writeTree(const QTemporaryDir &root, const Tree &files)
{
    for (const auto &[relative, text] : files) {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("// one line before\n" + text.toUtf8() + "\n");
    }
}

// Runs `check` on a tree of empty `headers` and one `file` whose second line
// is `include`: it names that line when `found`, else nothing.
void expectIncludeLine(const std::function<QStringList(const QString &)> &check, const QStringList &headers,
                       const char *file, const char *include, bool found)
{
    SCOPED_TRACE(std::string(file) + " with " + include);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    Tree tree;
    for (const QString &header : headers)
        tree.append({header, QStringLiteral("#pragma once")});
    tree.append({QString::fromLatin1(file), QString::fromLatin1(include)});
    writeTree(root, tree);

    const QStringList named = check(root.path());
    if (found) {
        ASSERT_EQ(named.size(), 1) << lines(named);
        EXPECT_TRUE(named.first().startsWith(QString::fromLatin1(file) + QStringLiteral(":2: ")))
            << named.first().toStdString();
    } else {
        EXPECT_TRUE(named.isEmpty()) << lines(named);
    }
}

TEST(Layers, SourceTreeIncludesOnlyDownward)
{
    const QStringList upward = layer_check::upwardIncludes(QStringLiteral(WALLET_SOURCE_DIR "/src"));
    EXPECT_TRUE(upward.isEmpty()) << lines(upward);
}

TEST(Layers, SourceTreeModulesReachOnlyTheSharedApp)
{
    const QStringList reaches = layer_check::moduleReaches(QStringLiteral(WALLET_SOURCE_DIR "/src"));
    EXPECT_TRUE(reaches.isEmpty()) << lines(reaches);
}

TEST(Layers, SourceTreeHasOnlyTheKnownCircles)
{
    const QStringList found = layer_check::circleArrows(QStringLiteral(WALLET_SOURCE_DIR "/src"));
    EXPECT_TRUE(minus(found, kKnownCircleArrows).isEmpty()) << "a new include circle:\n"
                                                            << lines(minus(found, kKnownCircleArrows));
    EXPECT_TRUE(minus(kKnownCircleArrows, found).isEmpty()) << "no longer on a circle, delete from kKnownCircleArrows:\n"
                                                            << lines(minus(kKnownCircleArrows, found));
}

// One include line in a file of a small tree that holds a header in each layer.
TEST(Layers, CheckCatchesEachUpwardDirection)
{
    struct Case
    {
        const char *file;
        const char *include;
        bool upward;
    };
    const Case cases[] = {
        {"core/eth/A.cpp", "#include \"store/S.h\"", true},   {"core/eth/A.cpp", "#include \"ui/U.h\"", true},
        {"core/eth/A.cpp", "#include \"app/P.h\"", true},     {"store/x/S2.h", "#include \"app/P.h\"", true},
        {"ui/x/U2.h", "#include \"app/P.h\"", true},          {"store/x/S2.h", "#include \"ui/U.h\"", true},
        {"ui/x/U2.h", "#include \"store/S.h\"", true},        {"core/eth/A.cpp", "#include \"../../store/S.h\"", true},
        {"core/eth/A.cpp", "  #  include <store/S.h>", true}, {"core/eth/A.cpp", "#include \"core/C.h\"", false},
        {"core/eth/A.cpp", "#include \"../C.h\"", false},     {"core/eth/A.cpp", "#include <QString>", false},
        {"store/x/S2.h", "#include \"core/C.h\"", false},     {"ui/x/U2.h", "#include \"core/C.h\"", false},
        {"app/m/V.cpp", "#include \"store/S.h\"", false},     {"app/m/V.cpp", "#include \"ui/U.h\"", false},
        {"main.cpp", "#include \"app/P.h\"", false},
    };
    const QStringList headers = {QStringLiteral("core/C.h"), QStringLiteral("store/S.h"), QStringLiteral("ui/U.h"),
                                 QStringLiteral("app/P.h")};
    for (const Case &c : cases)
        expectIncludeLine(layer_check::upwardIncludes, headers, c.file, c.include, c.upward);
}

// One include line in a file of a small app tree with two modules (one
// named as the other's prefix) and each shared folder.
TEST(Layers, CheckCatchesAModuleReachingAnotherModuleOrTheRouteTable)
{
    struct Case
    {
        const char *file;
        const char *include;
        bool outside;
    };
    const Case cases[] = {
        {"app/modules/nft/NftView.cpp", "#include \"app/modules/home/HomeController.h\"", true},
        {"app/modules/nft/NftView.cpp", "#include \"app/modules/nft_claim_report/Report.h\"", true},
        {"app/modules/nft/NftView.cpp", "#include \"../home/HomeController.h\"", true},
        {"app/modules/nft/grid/Grid.cpp", "#include \"app/modules/home/HomeController.h\"", true},
        {"app/modules/nft/NftView.cpp", "#include \"app/routes/AppPages.h\"", true},
        {"app/modules/nft/NftView.cpp", "#include \"app/startup/AppStartup.h\"", true},
        {"app/modules/nft/NftView.cpp", "#include \"app/modules/nft/NftController.h\"", false},
        {"app/modules/nft/NftView.cpp", "#include \"NftController.h\"", false},
        {"app/modules/nft/NftView.cpp", "#include \"app/modules/nft/grid/Grid.h\"", false},
        {"app/modules/nft/grid/Grid.cpp", "#include \"app/modules/nft/NftController.h\"", false},
        {"app/modules/nft/NftView.cpp", "#include \"app/base/CustomController.h\"", false},
        {"app/modules/nft/NftView.cpp", "#include \"app/flows/SignedWriteFlow.h\"", false},
        {"app/modules/nft/NftView.cpp", "#include \"app/routing/AppRoutes.h\"", false},
        {"app/modules/nft/NftView.cpp", "#include \"app/shell/AppExit.h\"", false},
        {"app/modules/nft/NftView.cpp", "#include \"ui/widgets/W.h\"", false},
        {"app/modules/nft/NftView.cpp", "#include <QWidget>", false},
        {"app/routes/AppPages.cpp", "#include \"app/modules/home/HomeController.h\"", false},
    };
    const QStringList headers = {QStringLiteral("app/modules/home/HomeController.h"),
                                 QStringLiteral("app/modules/nft/NftController.h"),
                                 QStringLiteral("app/modules/nft/grid/Grid.h"),
                                 QStringLiteral("app/modules/nft_claim_report/Report.h"),
                                 QStringLiteral("app/routes/AppPages.h"),
                                 QStringLiteral("ui/widgets/W.h")};
    for (const Case &c : cases)
        expectIncludeLine(layer_check::moduleReaches, headers, c.file, c.include, c.outside);
}

// Each tree's include lines, file by file, and the arrows on a circle.
TEST(Layers, CheckFindsEveryArrowOfACircle)
{
    const auto inc = [](const char *path) { return QStringLiteral("#include \"%1\"").arg(QLatin1String(path)); };
    struct Case
    {
        const char *name;
        Tree tree;
        QStringList arrows;
    };
    const Case cases[] = {
        {"two folders",
         {{"core/a/A.h", inc("core/b/B.h")}, {"core/b/B.cpp", inc("core/a/A.h")}},
         {"core/a -> core/b", "core/b -> core/a"}},
        {"a chain", {{"core/a/A.h", inc("core/b/B.h")}, {"core/b/B.h", inc("core/c/C.h")}}, {}},
        {"three folders and a tail",
         {{"ui/a/A.h", inc("ui/b/B.h")},
          {"ui/b/B.h", inc("ui/c/C.h")},
          {"ui/c/C.h", inc("ui/a/A.h") + u'\n' + inc("ui/d/D.h")}},
         {"ui/a -> ui/b", "ui/b -> ui/c", "ui/c -> ui/a"}},
        {"a file directly in the layer",
         {{"store/Db.h", inc("store/sync/Sync.h")}, {"store/sync/Sync.cpp", inc("store/Db.h")}},
         {"store -> store/sync", "store/sync -> store"}},
        {"two modules",
         {{"app/modules/m/M.cpp", inc("app/modules/n/N.h")}, {"app/modules/n/N.cpp", inc("app/modules/m/M.h")}},
         {"app/modules/m -> app/modules/n", "app/modules/n -> app/modules/m"}},
        {"a module and its sub-folder",
         {{"app/modules/m/M.h", inc("app/modules/m/sub/S.h")}, {"app/modules/m/sub/S.cpp", inc("app/modules/m/M.h")}},
         {}},
        {"two layers (the upward check's)", {{"core/a/A.h", inc("ui/u/U.h")}, {"ui/u/U.cpp", inc("core/a/A.h")}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        writeTree(root, c.tree);
        EXPECT_EQ(layer_check::circleArrows(root.path()), c.arrows) << lines(layer_check::circleArrows(root.path()));
    }
}

// What the source tree test does with its list: a tree whose circles are
// all listed passes, an arrow that joins a listed circle or closes a new
// one is reported.
TEST(Layers, CircleBeyondTheKnownListFails)
{
    const QStringList known = {QStringLiteral("core/a -> core/b"), QStringLiteral("core/b -> core/c"),
                               QStringLiteral("core/c -> core/a")};
    const Tree listed = {{QStringLiteral("core/a/A.h"), QStringLiteral("#include \"core/b/B.h\"")},
                         {QStringLiteral("core/b/B.h"), QStringLiteral("#include \"core/c/C.h\"")},
                         {QStringLiteral("core/c/C.h"), QStringLiteral("#include \"core/a/A.h\"")}};
    const auto unlisted = [&](const Tree &extra) {
        QTemporaryDir root;
        writeTree(root, listed + extra);
        return minus(layer_check::circleArrows(root.path()), known);
    };
    EXPECT_EQ(unlisted({}), QStringList());
    EXPECT_EQ(unlisted({{QStringLiteral("core/c/C.cpp"), QStringLiteral("#include \"core/b/B.h\"")}}),
              QStringList{QStringLiteral("core/c -> core/b")});
    EXPECT_EQ(unlisted({{QStringLiteral("core/d/D.h"), QStringLiteral("#include \"core/e/E.h\"")},
                        {QStringLiteral("core/e/E.cpp"), QStringLiteral("#include \"core/d/D.h\"")}}),
              (QStringList{QStringLiteral("core/d -> core/e"), QStringLiteral("core/e -> core/d")}));
}

} // namespace
