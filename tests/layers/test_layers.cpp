// Includes point one way: app -> store, ui -> core.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "layers/LayerCheck.h"

namespace {

TEST(Layers, SourceTreeIncludesOnlyDownward)
{
    const QStringList upward = layer_check::upwardIncludes(QStringLiteral(WALLET_SOURCE_DIR "/src"));
    EXPECT_TRUE(upward.isEmpty()) << upward.join(u'\n').toStdString();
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
        {"core/eth/A.cpp", "#include \"store/S.h\"", true},
        {"core/eth/A.cpp", "#include \"ui/U.h\"", true},
        {"core/eth/A.cpp", "#include \"app/P.h\"", true},
        {"store/x/S2.h", "#include \"app/P.h\"", true},
        {"ui/x/U2.h", "#include \"app/P.h\"", true},
        {"store/x/S2.h", "#include \"ui/U.h\"", true},
        {"ui/x/U2.h", "#include \"store/S.h\"", true},
        {"core/eth/A.cpp", "#include \"../../store/S.h\"", true},
        {"core/eth/A.cpp", "  #  include <store/S.h>", true},
        {"core/eth/A.cpp", "#include \"core/C.h\"", false},
        {"core/eth/A.cpp", "#include \"../C.h\"", false},
        {"core/eth/A.cpp", "#include <QString>", false},
        {"store/x/S2.h", "#include \"core/C.h\"", false},
        {"ui/x/U2.h", "#include \"core/C.h\"", false},
        {"app/m/V.cpp", "#include \"store/S.h\"", false},
        {"app/m/V.cpp", "#include \"ui/U.h\"", false},
        {"main.cpp", "#include \"app/P.h\"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " with " + c.include);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const auto write = [&](const QString &relative, const QByteArray &text) {
            const QString path = root.filePath(relative);
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        for (const char *header : {"core/C.h", "store/S.h", "ui/U.h", "app/P.h"})
            write(QString::fromLatin1(header), "#pragma once\n");
        write(QString::fromLatin1(c.file), QByteArray("// one line before\n") + c.include + "\n");

        const QStringList upward = layer_check::upwardIncludes(root.path());
        if (c.upward) {
            ASSERT_EQ(upward.size(), 1) << upward.join(u'\n').toStdString();
            EXPECT_TRUE(upward.first().startsWith(QString::fromLatin1(c.file) + QStringLiteral(":2: ")))
                << upward.first().toStdString();
        } else {
            EXPECT_TRUE(upward.isEmpty()) << upward.join(u'\n').toStdString();
        }
    }
}

} // namespace
