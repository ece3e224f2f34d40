// A picture's download is capped where its bytes arrive: a server that sends
// a gigabyte (with its length, chunked, or until it closes) gets the download
// refused, and the process's peak memory grows by less than the loader's cap
// and the body reader's read-ahead.
#include <QTemporaryDir>

#include "UiFixture.h"
#include "core/net/ReplyBody.h"
#include "support/FloodServer.h"
#include "support/PeakMemory.h"
#include "ui/widgets/ImageLoader.h"

namespace {

using testing_support::FloodServer;

// The loader's answer for `url`: its error text ("" for a picture).
QString loadError(const QString &url)
{
    QObject receiver;
    std::optional<QString> error;
    ui::ImageLoader::instance().load(url, QSize(160, 120), &receiver,
                                     [&](const QImage &, const QString &text) { error = text; });
    EXPECT_TRUE(testing_support::waitUntil([&] { return error.has_value(); }));
    return error.value_or(QStringLiteral("no answer"));
}

} // namespace

class ImageCap : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(cache.isValid());
        ui::ImageLoader::setCacheFolderForTests(cache.path());
    }
    void TearDown() override
    {
        ui::ImageLoader::setCacheFolderForTests({});
        UiTest::TearDown();
    }
    QTemporaryDir cache;
};

TEST_F(ImageCap, AGigabytePictureIsRefusedAndNeverReachesMemory)
{
    constexpr qint64 kGigabyte = qint64(1) << 30;
    // The network's threads and buffers made once, before anything is measured.
    {
        FloodServer warmUp(FloodServer::Framing::Chunked, 1024);
        EXPECT_EQ(loadError(warmUp.url(QStringLiteral("/warm.png"))), QStringLiteral("Invalid image data"));
    }
    int path = 0;
    for (const FloodServer::Framing framing :
         {FloodServer::Framing::WithLength, FloodServer::Framing::Chunked, FloodServer::Framing::UntilClosed}) {
        SCOPED_TRACE(testing_support::framingName(framing));
        FloodServer server(framing, kGigabyte);
        ASSERT_TRUE(testing_support::resetPeakMemory());
        const qint64 before = testing_support::peakMemoryBytes();
        ASSERT_GT(before, 0) << "the peak memory is read from /proc";
        EXPECT_EQ(loadError(server.url(QStringLiteral("/huge%1.png").arg(++path))), QStringLiteral("Image too large"));
        const qint64 grown = testing_support::peakMemoryBytes() - before;
        EXPECT_LT(server.bytesSent(), kGigabyte);
        if (!testing_support::kFreedMemoryStaysResident)
            EXPECT_LT(grown, ui::ImageLoader::kMaxBytes + net::ReplyBody::kBufferedBytes);
    }
}
