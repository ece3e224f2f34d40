/*
 * Starts this same test program again with an environment variable naming the folder to claim, and
 * talks to it over its pipes. The child prints "held" once it has the claim, then reads its input
 * to the end. Closing that input lets it finish.
 */
#include "OtherCopy.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>

#include <cstdio>

#include "core/storage/DataFolder.h"
#include "support/TaskRunner.h"

namespace testing_support {

namespace {
const char *kHoldVariable = "BREVANE_TEST_HOLD_FOLDER";
}

OtherCopy::OtherCopy(const QString &dataFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHoldVariable), dataFolder);
    m_process.setProcessEnvironment(env);
    m_process.start(QCoreApplication::applicationFilePath(), {});
    // Output may come in pieces, so it is gathered. Without the word, the wait ends when the child
    // exits or stays quiet for kHangGuardMs, and holds() is false.
    while (!m_output.contains("held") && m_process.waitForReadyRead(kHangGuardMs))
        m_output += m_process.readAllStandardOutput();
}

OtherCopy::~OtherCopy()
{
    quit();
}

bool OtherCopy::holds() const
{
    return m_output.contains("held");
}

void OtherCopy::quit()
{
    m_process.closeWriteChannel();
    m_process.waitForFinished(kHangGuardMs);
}

void OtherCopy::crash()
{
    m_process.kill();
    m_process.waitForFinished(kHangGuardMs);
}

bool OtherCopy::startedAsHolder()
{
    return !qEnvironmentVariableIsEmpty(kHoldVariable);
}

int OtherCopy::holdFolder()
{
    const QString folder = qEnvironmentVariable(kHoldVariable);
    if (data_folder::claim(folder).result != data_folder::ClaimResult::Claimed)
        return 1;
    fputs("held\n", stdout);
    // A piped stdout is buffered: unflushed, the word would not reach the waiting parent.
    fflush(stdout);
    QFile input;
    if (input.open(stdin, QIODevice::ReadOnly))
        input.readAll(); // until the test closes our input
    return 0;
}

} // namespace testing_support
