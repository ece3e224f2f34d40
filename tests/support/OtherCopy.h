#pragma once
// Another running copy of the wallet: a second process of the current test
// program that claims a data folder and holds it until told to quit (or is
// killed). TestMain turns a program started this way into the holder.
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace testing_support {

class OtherCopy
{
public:
    // Starts the holder of `dataFolder` and waits until it holds it.
    explicit OtherCopy(const QString &dataFolder);
    ~OtherCopy();
    bool holds() const;
    void quit();  // lets it end normally
    void crash(); // kills it, as a crash would

    // For TestMain: when this process was started as a holder, claims the
    // folder, holds it until its input closes and answers the exit code.
    static bool startedAsHolder();
    static int holdFolder();

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace testing_support
